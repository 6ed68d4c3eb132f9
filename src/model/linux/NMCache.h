#pragma once
// What Keelbar knows of NetworkManager's profiles and active connections, kept up to date by
// plain events (a profile listed, read or removed; an active connection listed, read or
// changing state; NetworkManager gone or back) so that reads never have to ask NetworkManager.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "model/Clock.h"
#include "model/Translator.h"
#include "model/VPNBackend.h"
#include "model/linux/NMActiveConnection.h"
#include "model/linux/NMConnection.h"

namespace keelbar {

// An active VPN connection that Keelbar saw reach "activated", and when.
struct NMActivation {
    std::string activePath;
    std::string uuid;
    TimePoint at;

    bool operator==(const NMActivation&) const = default;
};

class NMCache {
  public:
    // `translator` words what the cache says of itself and of failed activations.
    explicit NMCache(const Translator& translator);

    // What the cache says before anything was learned.
    std::string notAnsweredYet() const;

    // --- Reachability -----------------------------------------------------------------------
    // NetworkManager cannot be asked, for the reason `why`: everything known is dropped.
    void setUnreachable(std::string why);
    // A full load begins: everything known is dropped, and the reading keeps telling why it
    // has nothing until loadFinished().
    void beginLoad();
    void loadFinished();
    // A loaded NetworkManager stopped answering, for the reason `why`, or answers again
    // (none). While it does not, the reading says why and claims nothing; what is known is
    // kept, and shows again once it answers.
    void setNotAnswering(std::optional<std::string> why);
    bool loading() const { return loading_; }
    // Whether a load finished or a reason for being unreachable was learned, ever.
    bool settled() const { return settled_; }

    // --- Profiles, by object path -------------------------------------------------------------
    // The full list of profiles: those no longer listed are dropped; returns the new ones,
    // whose settings must be read.
    std::vector<std::string> profilesListed(const std::vector<std::string>& paths);
    // A profile was added; true when its settings must be read.
    bool profileAppeared(const std::string& path);
    // A known profile's settings changed; true when they must be read again.
    bool profileUpdated(const std::string& path) const;
    // The settings of a profile; ignored unless the profile is still known.
    void profileRead(const NMConnection& profile);
    void profileRemoved(const std::string& path);

    // --- Active connections, by object path ---------------------------------------------------
    // The full list of active connections: those no longer listed are dropped; returns the
    // ones whose properties must be read.
    std::vector<std::string> activesListed(const std::vector<std::string>& paths);
    // The properties of a listed active connection, as read at `at`; returns the IPv4
    // configuration whose addresses must be read, if any.
    std::optional<std::string> activeRead(const NMActiveConnection& active, TimePoint at);
    void activeStateChanged(const std::string& path, NMActiveState state, std::uint32_t reason,
                            TimePoint at);
    // Returns the IPv4 configuration whose addresses must be read, if any.
    std::optional<std::string> activeIp4Changed(const std::string& path,
                                                const std::string& configPath);
    // Whether the listed active connection `path` was asked for but is still unread, so that a
    // read that failed is asked again.
    bool activeUnread(const std::string& path) const;
    // Whether a read VPN connection uses the IPv4 configuration `configPath` whose addresses
    // are still unknown.
    bool addressesUnknown(const std::string& configPath) const;
    // The addresses of an IPv4 configuration; ignored unless a VPN connection uses it.
    void addressesRead(const std::string& configPath, const std::vector<std::string>& addresses);
    // NetworkManager took the activation of the profile `uuid` as the active connection `path`.
    void activationStarted(const std::string& path, const std::string& uuid);

    // --- Switching ----------------------------------------------------------------------------
    // A new switch of `uuid` towards `target` (connected or disconnected) was handed to
    // NetworkManager: its last failure no longer holds, and until NetworkManager has answered
    // it the profile reads as connecting or disconnecting.
    void switchRequested(const std::string& uuid, VPNStatus target);
    void switchFailed(const std::string& uuid, std::string why);

    // --- Answers ------------------------------------------------------------------------------
    VPNReading reading() const;
    std::optional<std::string> unreachable() const {
        return unreachable_ ? unreachable_ : notAnswering_;
    }
    // The listed profile with this UUID.
    std::optional<NMConnection> listedProfile(const std::string& uuid) const;
    // The activated VPN connection of the profile `uuid`, with its first IPv4 address and,
    // when this cache saw it come up, when that was. The reading holds the same.
    struct Connected {
        std::string activePath;
        std::optional<std::string> address;
        std::optional<TimePoint> since;
    };
    std::optional<Connected> connected(const std::string& uuid) const;
    // The VPN connections of the profile `uuid` that are not deactivated, also those whose
    // properties are not read yet.
    std::vector<std::string> activePathsOf(const std::string& uuid) const;
    // The profile whose VPN connection `activePath` is, once its properties are read or this
    // process's activation made it.
    std::optional<std::string> profileOf(const std::string& activePath) const;
    // Whether a VPN connection is activating, activated or going down, or a switch handed to
    // NetworkManager is not yet answered, whether or not NetworkManager answers now.
    bool anyVPNUpOrSwitching() const;
    // Every active connection NetworkManager lists.
    std::vector<std::string> livePaths() const;

    // The activations seen since the last call.
    std::vector<NMActivation> takeActivations();
    // Whether the list of active connections changed since the last call.
    bool takeLiveChange();
    // Counts the changes: it moves whenever anything above may answer differently.
    std::uint64_t version() const { return version_; }

  private:
    struct Active {
        NMActiveConnection connection;
        // Its properties were asked for, and answered.
        bool requested = false;
        bool read = false;
        // Keelbar saw it before it was activated (it appeared after the load, or was
        // activating), so a move to "activated" is an activation Keelbar saw.
        bool sawBeforeActivated = false;
        bool reachedActivated = false;
        // When it was seen reaching "activated".
        std::optional<TimePoint> activatedAt;
        // That moment is still to be handed out, or the failure still to be recorded, once
        // the profile it activates is known.
        bool activationPending = false;
        std::optional<std::uint32_t> failedReason;
    };

    // A switch handed to NetworkManager and not yet answered by what it reports.
    struct Switch {
        VPNStatus target;
        // The start is not yet answered with its active connection.
        bool startUnanswered = false;
        // The active connection the start gave.
        std::string activePath;
    };

    void clear();
    // Only what a reading or the answers show counts as a change: while unreachable, nothing
    // of what is being loaded shows.
    void changed() {
        settleSwitches();
        if (!unreachable_) ++version_;
    }
    // Whether NetworkManager told what the active connection is and where it stands.
    static bool reports(const Active& active);
    // Drops the switches that what NetworkManager reports now answers.
    void settleSwitches();
    bool isUp(const std::string& uuid) const;
    void enter(Active& active, NMActiveState state, std::optional<std::uint32_t> reason,
               TimePoint at);
    // Hands out what was seen of `active` once it is known to be a VPN of a known profile.
    void settle(Active& active);
    std::vector<NMActiveConnection> readActives() const;
    std::optional<std::string> addressesWanted(const Active& active) const;
    void forgetUnusedAddresses();

    std::map<std::string, std::optional<NMConnection>> profiles_;
    std::map<std::string, Active> actives_;
    // The addresses of the IPv4 configurations that VPN connections use.
    std::map<std::string, std::vector<std::string>> addresses_;
    std::map<std::string, std::string> failures_;
    std::map<std::string, Switch> switching_;
    std::vector<NMActivation> activations_;
    const Translator& translator_;
    std::optional<std::string> unreachable_;
    std::optional<std::string> notAnswering_;
    bool loading_ = false;
    bool settled_ = false;
    bool liveChanged_ = false;
    std::uint64_t version_ = 0;
};

}  // namespace keelbar
