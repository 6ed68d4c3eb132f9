#include "main/DisplayStart.h"

namespace keelbar {

DisplayStart displayStart(const DisplayPlan& plan, DisplayAnswers answers,
                          bool waylandPluginInstalled) {
    const bool x11 = plan.x11 && answers.x11;
    const bool wayland = plan.wayland && answers.wayland;
    if (!plan.wayland || waylandPluginInstalled) {
        return plan.needsNoServer || x11 || wayland ? DisplayStart::asPlanned
                                                    : DisplayStart::noDisplay;
    }
    // The toolkit would try Wayland first and fail for want of its plugin.
    if (x11) return plan.platformGiven ? DisplayStart::asPlanned : DisplayStart::x11Instead;
    if (plan.serverlessPlatform) return DisplayStart::asPlanned;
    return wayland ? DisplayStart::noWaylandPlugin : DisplayStart::noDisplay;
}

}  // namespace keelbar
