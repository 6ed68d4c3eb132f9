#pragma once
// The user-visible words that name the desktop's parts: macOS speaks of the menu bar, Linux of
// the system tray and the panel. The host's factory says which desktop this build runs on.

#include <string>

namespace keelbar {

enum class DesktopHost { macOS, linuxDesktop };

// The title of the menu item that puts the connected names beside the shield.
std::string showNameTitle(DesktopHost host);

}  // namespace keelbar
