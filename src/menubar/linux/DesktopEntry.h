#pragma once
// The freedesktop.org desktop-entry text of the autostart file: writing the entry that starts
// this program, and reading whether an entry is hidden.

#include <string>
#include <string_view>

namespace keelbar::DesktopEntry {

// `program` as one quoted argument of an Exec key, escaped by the Exec quoting rules and
// then by the rules for string values, so that any path survives both.
std::string execArgument(std::string_view program);

// The whole autostart entry that starts `program` without arguments.
std::string autostartEntry(std::string_view program);

// The entry's "Hidden" key in its "Desktop Entry" group is true: the desktop ignores it.
bool isHidden(std::string_view text);

}  // namespace keelbar::DesktopEntry
