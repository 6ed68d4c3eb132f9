/*
 * Keeps one waiting click and at most one planned wake; the caller must call due() at wakeAt,
 * because until then every further click only replaces the one that waits.
 */
#include "menubar/core/SwitchPacing.h"

#include <utility>

namespace keelbar {

SwitchPacing::Decision SwitchPacing::clicked(std::string serviceID, double now) {
    if (!wakePlanned_ && (!lastSwitch_ || now - *lastSwitch_ >= window)) {
        lastSwitch_ = now;
        return {std::move(serviceID), std::nullopt};
    }
    waiting_ = std::move(serviceID);
    if (wakePlanned_) return {};
    wakePlanned_ = true;
    // lastSwitch_ is set here, since without it the first branch is taken. A switch at 10.0 and a
    // click at 10.1 plan the wake for 10.3.
    return {std::nullopt, *lastSwitch_ + window};
}

std::optional<std::string> SwitchPacing::due(double now) {
    wakePlanned_ = false;
    if (!waiting_) return std::nullopt;
    lastSwitch_ = now;
    return std::exchange(waiting_, std::nullopt);
}

}  // namespace keelbar
