#pragma once
// The one-line status a VPN shows (the menu row, the command line's listing), made from the
// few facts it depends on: a service states itself through it, and so does a configuration
// listed straight from its reading, without a service, so that both read the same.

#include <optional>
#include <string>

#include "model/Clock.h"
#include "model/Translator.h"
#include "model/VPNBackend.h"
#include "model/VPNStatus.h"

namespace keelbar {

// Whether a switch's failure, on a configuration read as `status`, was a start that did not
// take; on one that is up it was a stop refused.
inline bool isFailedStart(bool failed, VPNStatus status) {
    return failed && (status == VPNStatus::disconnected || status == VPNStatus::invalid);
}

struct ShownStatus {
    VPNStatus status = VPNStatus::invalid;
    // Switched on, and waiting for the switch lock or for the others to go down.
    bool waiting = false;
    // The last start did not take.
    bool lastAttemptFailed = false;
    std::optional<TimePoint> connectedSince;

    // What a configuration shows that has been read once and switched by nobody here: what
    // its service shows after taking in only `read`.
    static ShownStatus ofReading(const VPNConfiguration& read);

    // The text in the language of `translator`; `clock` is read only for the time a connection
    // has been up.
    std::string text(const Translator& translator, Clock& clock) const;
};

}  // namespace keelbar
