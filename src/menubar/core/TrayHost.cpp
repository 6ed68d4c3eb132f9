/*
 * Turns a program's path or name into a tray host by an exact, case-sensitive match on its last
 * path part, then turns that host into the traits the tray item adapts to. A program outside the
 * table becomes unknown, which keeps the default traits.
 */
#include "menubar/core/TrayHost.h"

#include <array>
#include <utility>

namespace keelbar {

TrayHost trayHostForProgram(std::string_view program) {
    // Several programs may stand for one host, so adding a program needs only a row here, with the
    // array's size raised to match.
    static constexpr std::array<std::pair<std::string_view, TrayHost>, 9> hosts{{
        {"plasmashell", TrayHost::plasma},
        {"kded5", TrayHost::plasma},
        {"kded6", TrayHost::plasma},
        {"gnome-shell", TrayHost::gnomeShell},
        {"lxqt-panel", TrayHost::lxqt},
        {"xfce4-panel", TrayHost::xfce},
        {"waybar", TrayHost::waybar},
        {"ayatana-indicator-application-service", TrayHost::ayatana},
        {"indicator-application-service", TrayHost::ayatana},
    }};
    const std::string_view name = programBaseName(program);
    for (const auto& [known, host] : hosts) {
        if (name == known) return host;
    }
    return TrayHost::unknown;
}

TrayHostTraits trayHostTraits(TrayHost host) {
    // The defaults describe a host that draws no labels and leaves icons alone; each case below
    // sets only what differs.
    TrayHostTraits traits;
    switch (host) {
        case TrayHost::gnomeShell:
            traits.drawsLabels = true;
            traits.recoloursSymbolicIcons = true;
            break;
        case TrayHost::ayatana:
            traits.drawsLabels = true;
            traits.opensMenuWhenAsked = true;
            break;
        case TrayHost::plasma:
            traits.recoloursSymbolicIcons = true;
            break;
        case TrayHost::lxqt:
            // lxqt-panel calls Activate on a left click and drops the answer.
            traits.activation = ActivationAnswer::openMenuAtPoint;
            break;
        case TrayHost::xfce:
        case TrayHost::waybar:
        case TrayHost::unknown:
            break;
    }
    return traits;
}

std::string_view programBaseName(std::string_view path) {
    const auto slash = path.rfind('/');
    // A path ending in a slash gives an empty name, which matches no host.
    return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

}  // namespace keelbar
