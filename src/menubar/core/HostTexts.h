#pragma once
// The user-visible words that name the desktop's parts: macOS speaks of the menu bar, Linux of
// the system tray and the panel. The host's factory says which desktop this build runs on.

#include <string>

#include "model/Translator.h"

namespace keelbar {

enum class DesktopHost { macOS, linuxDesktop };

// The title of the menu item that puts the connected names beside the shield, in the language
// of `translator`.
std::string showNameTitle(DesktopHost host, const Translator& translator);

}  // namespace keelbar
