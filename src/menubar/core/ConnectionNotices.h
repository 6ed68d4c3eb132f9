#pragma once
// Which happenings of the connections the tray tells the user of through notifications: a VPN
// that went down without this tray switching it off, a switch this tray asked for that the
// back end refused or that failed, the back end lost and found again. Fed every state the
// manager announces, in order, it says each happening once; the first state, at start-up, is
// only taken in.

#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "model/Translator.h"
#include "model/VPNManager.h"
#include "model/VPNStatus.h"

namespace keelbar {

// What the tray knew at one moment: each configuration as last read, why the back end could
// not be read, and the switches this tray asked for that the manager has not carried out.
struct ConnectionState {
    struct Configuration {
        std::string id;
        std::string name;
        VPNStatus status = VPNStatus::invalid;
        // Why its last switch failed, as the service holds it.
        std::optional<std::string> failure;
    };
    // A switch asked for from this tray's menu, by the configuration's identifier.
    struct Asked {
        std::string id;
        bool on = false;
    };

    std::vector<Configuration> configurations;
    std::optional<std::string> unreachable;
    // Oldest first: a later word on the same configuration replaces an earlier one.
    std::vector<Asked> asked;
};

// The manager's state of this moment: its services, its unreachable reason, the switch-on
// waiting for the others to go down and the switches waiting for the switch lock.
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

    const Translator& translator_;
    bool started_ = false;
    bool lost_ = false;
    // The loss was told, so the return is told too.
    bool lossTold_ = false;
    std::uint64_t reading_ = 0;
    std::unordered_map<std::string, Known> known_;
    // Some configuration's claim is a switch-on of this tray: kept as each state is taken in,
    // so that no state looks at every configuration known for it.
    bool switchOnUnderWay_ = false;
};

}  // namespace keelbar
