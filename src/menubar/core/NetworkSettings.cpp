/*
 * Tries a fixed list of programs in order and returns the first that the caller's test accepts, or
 * none.
 */
#include "menubar/core/NetworkSettings.h"

namespace keelbar::NetworkSettings {

// The order is the preference when several are installed. The list is built on the first call and
// the reference stays valid afterwards.
const std::vector<ProgramInvocation>& candidates() {
    static const std::vector<ProgramInvocation> programs{
        {"nm-connection-editor", {}},
        {"gnome-control-center", {"network"}},
        {"systemsettings", {"kcm_networkmanagement"}},
        {"kcmshell6", {"kcm_networkmanagement"}},
        {"kcmshell5", {"kcm_networkmanagement"}},
        {"cinnamon-settings", {"network"}},
        {"budgie-control-center", {"network"}},
    };
    return programs;
}

std::optional<ProgramInvocation> choose(
    const std::function<bool(const std::string&)>& isInstalled) {
    for (const auto& candidate : candidates()) {
        if (isInstalled(candidate.program)) return candidate;
    }
    return std::nullopt;
}

}  // namespace keelbar::NetworkSettings
