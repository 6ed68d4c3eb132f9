/*
 * Picks the status line from a few facts, in order of precedence: waiting hides the status read, a
 * failed start only changes the wording of a disconnected VPN, and a duration appears only for a
 * connected one whose start is known.
 */
#include "model/ShownStatus.h"

#include <cinttypes>
#include <cstdio>

namespace keelbar {

namespace {

// Whole seconds from `since` to `now`, truncated; a start in the future counts as 0.
std::int64_t elapsedSeconds(TimePoint since, TimePoint now) {
    const double elapsed = (now - since).count();
    constexpr double largest = 9.0e18;
    if (!(elapsed > 0)) return 0;  // also NaN
    // Converting a double beyond the integer's range is undefined, so the value is capped just
    // below the 64-bit limit of about 9.22e18.
    if (elapsed >= largest) return static_cast<std::int64_t>(largest);
    return static_cast<std::int64_t>(elapsed);
}

}  // namespace

// Nobody here is waiting for a switch, so `waiting` is false; a failure counts as a failed start
// only if the VPN is down or invalid.
ShownStatus ShownStatus::ofReading(const VPNConfiguration& read) {
    return {read.status, false, isFailedStart(read.failure.has_value(), read.status),
            read.connectedSince};
}

std::string ShownStatus::text(const Translator& translator, Clock& clock) const {
    if (waiting) return translator.translate("Switching…");
    switch (status) {
        case VPNStatus::connecting:
            return translator.translate("Connecting…");
        case VPNStatus::disconnecting:
            return translator.translate("Disconnecting…");
        case VPNStatus::disconnected:
            return lastAttemptFailed ? translator.translate("Couldn’t connect")
                                     : translator.translate("Not connected");
        case VPNStatus::invalid:
            return translator.translate("Unavailable");
        case VPNStatus::connected:
            break;
    }
    if (!connectedSince) return translator.translate("Connected");
    const std::int64_t elapsed = elapsedSeconds(*connectedSince, clock.now());
    const auto hours = static_cast<long long>(elapsed / 3600);
    // The remainder drops whole hours: 3723 seconds are 62 minutes, shown as 2 after 1 hour,
    // giving 1:02:03. Below 3600 seconds the hour is left out, so 42 gives 0:42.
    const auto minutes = static_cast<long long>((elapsed / 60) % 60);
    const auto seconds = static_cast<long long>(elapsed % 60);
    char time[64];
    if (elapsed < 3600) {
        std::snprintf(time, sizeof time, "%lld:%02lld", minutes, seconds);
    } else {
        std::snprintf(time, sizeof time, "%lld:%02lld:%02lld", hours, minutes, seconds);
    }
    return translator.translate(
        // TRANSLATORS: %1 is how long it has been connected, as 0:42 or 1:02:03.
        "Connected · %1", {time});
}

}  // namespace keelbar
