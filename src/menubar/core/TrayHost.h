#pragma once
// Which program draws the tray's items, told by its program name, and what follows from it:
// whether it draws the label beside an icon, whether it recolours symbolic icons, and what a
// click that it sends as Activate should do. Hosts differ here while the protocol is silent.

#include <string_view>

namespace keelbar {

enum class TrayHost { unknown, plasma, gnomeShell, lxqt, xfce, waybar, ayatana };

// The host for the name of the program that owns the StatusNotifierWatcher or that calls the
// item: the last part of its path, as the kernel gives it. Plasma's watcher runs in kded5,
// its host in plasmashell.
TrayHost trayHostForProgram(std::string_view program);

// What the item answers to Activate, ContextMenu and SecondaryActivate.
enum class ActivationAnswer {
    // Fail the call as an item without that method does: hosts then show the item's menu
    // themselves (Plasma on any error, GNOME's extension at once instead of after a
    // double-click wait). Hosts that call it only for items that are not menus never do.
    failSoHostShowsMenu,
    // The host ignores the answer and shows nothing: open the menu at the point it gives.
    openMenuAtPoint,
};

struct TrayHostTraits {
    // The label beside the icon (XAyatanaLabel) is drawn.
    bool drawsLabels = false;
    // Symbolic icons are drawn in the panel's own ink; the others keep their colours.
    bool recoloursSymbolicIcons = false;
    ActivationAnswer activation = ActivationAnswer::failSoHostShowsMenu;
    // The host opens the item's menu when the item asks (DBusMenu's ItemActivationRequested
    // on the root), so that a later start of the program can show the host's own menu.
    bool opensMenuWhenAsked = false;
};

TrayHostTraits trayHostTraits(TrayHost host);

// The last part of a path, the program's name: "/usr/bin/lxqt-panel" gives "lxqt-panel".
std::string_view programBaseName(std::string_view path);

}  // namespace keelbar
