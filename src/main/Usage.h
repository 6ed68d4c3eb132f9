#pragma once
// The texts the program answers with before anything starts: the usage, the version, and the
// lines that say the tray has no display or runs on X11 for want of the Wayland plugin.

#include <string>

#include "main/DisplayPlan.h"
#include "model/Translator.h"

namespace keelbar::Usage {

// The whole usage text for --help: the commands, how names match, the exit statuses and the
// environment variables, in the language of `translator`.
std::string helpText(const Translator& translator);

// "keelbar 0.1.0" and a line feed.
std::string versionText();

// One line for standard error when no display of `plan` answers: what was looked for, what
// the tray needs, and that the command words work without one.
std::string noDisplayText(const DisplayPlan& plan, const Translator& translator);

// The package of the toolkit's Wayland platform plugin, as the texts name it.
inline constexpr const char* waylandPluginPackage = "qt6-wayland";

// One line for standard error when only Wayland could show the tray and the toolkit's plugin
// for it is missing: which package to install, and that the command words work without it.
std::string noWaylandPluginText(const Translator& translator);

// One line for standard error when the tray runs on X11 (XWayland) because that plugin is
// missing.
std::string x11InsteadText(const Translator& translator);

}  // namespace keelbar::Usage
