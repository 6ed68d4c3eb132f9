#pragma once
// Which tray shows the program's icon (a StatusNotifierItem host, an XEmbed system tray, or
// none), decided from what the session offers, and how the icon stands for the user.

namespace keelbar {

enum class TrayKind { statusNotifier, xembed, none };

// Which tray to put the icon in. A StatusNotifierWatcher whose hosts show its items wins:
// they draw the icon, the names beside it and the menu themselves. Without one, on X11, an
// XEmbed tray shows the icon, or will once one appears; elsewhere there is no other kind, and
// the item waits for a host. `hostShowsItems`: a watcher is on the session bus and says a
// host is registered with it.
TrayKind chooseTray(bool hostShowsItems, bool x11Display);

enum class IconShown { visible, hidden, noTray };

// `iconIsVisible`: what the tray tells of the icon it shows.
IconShown iconShown(TrayKind kind, bool iconIsVisible);

}  // namespace keelbar
