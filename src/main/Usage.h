#pragma once
// The texts the program answers with before anything starts: the usage, the version, a
// command line it cannot follow, and the lines that say the tray has no display or runs on
// X11 for want of the Wayland plugin.

#include <string>
#include <string_view>

#include "main/DisplayPlan.h"
#include "main/ProgramIdentity.h"
#include "main/StartupRequest.h"
#include "model/Translator.h"

namespace keelbar::Usage {

// What the usage text says of the build it comes with.
struct HelpFacts {
    // Only the back ends it offers are named, with their variables.
    ProgramIdentity::BackendOffer backends;
    // Named last when not empty.
    std::string_view homePage;
};

// What the version text says.
struct VersionFacts {
    std::string_view version;
    std::string_view copyright;
    std::string_view licence;
};

// The whole usage text for --help: the commands, how names match, the exit statuses and the
// environment variables, in the language of `translator`.
std::string helpText(const HelpFacts& facts, const Translator& translator);
// The usage text of this build.
std::string helpText(const Translator& translator);

// "keelbar 0.1.0", the copyright line, the licence, and that there is no warranty.
std::string versionText(const VersionFacts& facts, const Translator& translator);
// The version text of this build.
std::string versionText(const Translator& translator);

// Two lines for standard error: what is wrong with the command line, and where to look.
std::string usageErrorText(const UsageError& error, const Translator& translator);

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
