#pragma once
// What the tray says where no tray shows its icon: on a Wayland desktop without a
// StatusNotifierItem host there is nowhere else it could go. Which desktop it is, as far as the
// remedy differs, what to install or add there, and how to reach the menu until then: said once
// on standard error at start and in the welcome notice.

#include <string>

#include "model/Translator.h"

namespace keelbar {

enum class TrayDesktop {
    // GNOME Shell, which shows tray icons only through the AppIndicator extension.
    gnome,
    other,
};

// The desktop that XDG_CURRENT_DESKTOP names (a colon-separated list, any case); null or
// empty when unset.
TrayDesktop trayDesktop(const char* currentDesktop);

// One or two sentences: what makes the desktop show tray icons.
std::string missingTrayRemedy(TrayDesktop desktop, const Translator& translator);

// The line for standard error: that no tray shows the icon, the remedy, and that a later start
// opens the menu; no line feed.
std::string missingTrayLine(TrayDesktop desktop, const Translator& translator);

}  // namespace keelbar
