#pragma once
// Which happenings of the connections the tray tells the user of through notifications: a VPN
// that went down without this tray switching it off, a switch this tray asked for that the
// back end refused or that failed, the back end lost and found again. Fed every state the
// manager announces, in order, it says each happening once; the first state, at start-up, is
// only taken in.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "model/Translator.h"
#include "model/VPNManager.h"
#include "model/VPNStatus.h"

namespace keelbar {

// What the tray knew at one moment: each configuration as last read, why the back end could
// not be read, and the switches this tray asked for that the manager has not carried out.
// Every text is a view: a state is made and observed at once, while what it views stands as it
// was read (connectionState() views the manager's services), so that reading it copies none of
// the configurations' identifiers and names.
struct ConnectionState {
    struct Configuration {
        std::string_view id;
        std::string_view name;
        VPNStatus status = VPNStatus::invalid;
        // Why its last switch failed, as the service holds it.
        std::optional<std::string_view> failure;
    };
    // A switch asked for from this tray's menu, by the configuration's identifier.
    struct Asked {
        std::string_view id;
        bool on = false;
    };

    std::vector<Configuration> configurations;
    std::optional<std::string_view> unreachable;
    // Oldest first: a later word on the same configuration replaces an earlier one.
    std::vector<Asked> asked;
};

// The manager's state of this moment, viewing its services and its unreachable reason, with
// the switch-on waiting for the others to go down and the switches waiting for the switch lock.
ConnectionState connectionState(const VPNManager& manager);

// One notification: its summary line and a body, empty when there is nothing more to say.
struct Notice {
    std::string summary;
    std::string body;

    bool operator==(const Notice&) const = default;
};

class ConnectionNotices {
  public:
    explicit ConnectionNotices(const Translator& translator) : translator_(translator) {}

    // What to tell of the change from the state before to `state`. `notifiesDrops` is the
    // user's setting: while it is off, what happened without this tray asking (a VPN gone
    // down, the back end lost or found again) is taken in and not told; the answers to this
    // tray's own switches are told whatever it says.
    std::vector<Notice> observe(const ConnectionState& state, bool notifiesDrops);

  private:
    // A switch of this tray under way for a configuration, until its outcome is read.
    enum class Claim {
        none,
        switchOn,
        switchOff,
        // Up while this tray switches another on: the manager stops it for that one.
        stoppedForAnother,
    };
    struct Known {
        // Why its last switch failed, as the last reading had it.
        std::optional<std::string> failure;
        // Read connected, and not read down since: going down now is a drop.
        bool wasConnected = false;
        Claim claim = Claim::none;
        // The claim's switch is still waiting in the manager: its outcome is not read yet.
        bool claimAsked = false;
        // The reading that last listed it.
        std::uint64_t listedIn = 0;
    };

    // Takes the claims of `state` and the outcomes of the claims that were decided; returns
    // whether the configuration was claimed by a switch of this tray during this reading.
    bool settleClaim(const ConnectionState& state, const ConnectionState::Configuration& read,
                     Known& known, bool trayStarts, std::vector<Notice>& notices) const;
    // The known state of the configuration `id` read at the place `at`, marked listed in
    // this reading; none where an earlier configuration of the reading has its identifier.
    struct Listing {
        Known* known;
        // First read now.
        bool added;
    };
    // `inPlace`: the places before `at` list what they listed in the last reading; cleared at
    // the first that does not.
    Listing listing(std::size_t at, std::string_view id, bool& inPlace);

    struct IDHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view id) const {
            return std::hash<std::string_view>{}(id);
        }
    };
    // Where the last reading listed a configuration: its identifier (viewing its key in
    // `known_`) and its known state, none where the place repeats an identifier listed before.
    struct Place {
        std::string_view id;
        Known* known;
    };

    const Translator& translator_;
    bool started_ = false;
    bool lost_ = false;
    // The loss was told, so the return is told too.
    bool lossTold_ = false;
    std::uint64_t reading_ = 0;
    // Each configuration of the last reading, by its identifier; a node each, so that the
    // places stay where they are while configurations come and go.
    std::unordered_map<std::string, Known, IDHash, std::equal_to<>> known_;
    // The last reading's configurations in its order. While a reading lists the same
    // identifiers in the same places, as nearly every reading does, each finds its state at
    // its place, and only from the first difference on by its identifier.
    std::vector<Place> places_;
    // Some configuration's claim is a switch-on of this tray: kept as each state is taken in,
    // so that no state looks at every configuration known for it.
    bool switchOnUnderWay_ = false;
};

}  // namespace keelbar
