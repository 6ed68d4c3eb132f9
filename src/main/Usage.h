#pragma once
// The texts the program answers with before anything starts: the usage, the version, and the
// line that says the tray has no display.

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

}  // namespace keelbar::Usage
