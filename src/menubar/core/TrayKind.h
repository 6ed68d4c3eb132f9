#pragma once
// Which tray shows the program's icon (a StatusNotifierItem host, an XEmbed system tray, or
// none), decided from what the session offers, and how the icon stands for the user.

namespace keelbar {

enum class TrayKind { statusNotifier, xembed, none };

// A StatusNotifierWatcher on the session bus wins: its hosts draw the icon, the names beside
// it and the menu themselves. Without one, an XEmbed tray shows the icon if there is one.
TrayKind chooseTray(bool watcherOnSessionBus, bool xembedTrayAvailable);

enum class IconShown { visible, hidden, noTray };

// `iconIsVisible`: what the tray tells of the icon it shows.
IconShown iconShown(TrayKind kind, bool iconIsVisible);

}  // namespace keelbar
