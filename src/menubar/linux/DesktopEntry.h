#pragma once
// The freedesktop.org desktop-entry text of the autostart file: writing the entry that starts
// this program, and reading whether an entry is switched off.

#include <string>
#include <string_view>

#include "menubar/linux/AutostartProgram.h"

namespace keelbar::DesktopEntry {

// `program` as one quoted argument of an Exec key, escaped by the Exec quoting rules and
// then by the rules for string values, so that any path survives both.
std::string execArgument(std::string_view program);

// `text` as a string value: backslashes, line breaks, tabs and a leading blank escaped.
std::string stringValue(std::string_view text);

// The whole autostart entry that starts `program` without arguments, with the icon named
// `iconName`; TryExec names the same program, so that a desktop skips the entry once the
// program is gone.
std::string autostartEntry(const AutostartProgram& program, std::string_view iconName);

// The desktop does not start the entry: its "Desktop Entry" group has Hidden=true or
// X-GNOME-Autostart-enabled=false.
bool isDisabled(std::string_view text);

}  // namespace keelbar::DesktopEntry
