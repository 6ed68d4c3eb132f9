#pragma once
// Whether a settings file's text reads as the INI files the settings keep, line by line, so
// that one garbled part is found before the settings read past it and rewrite the file
// without what followed.

#include <string_view>

namespace keelbar::IniSyntax {

// True when `text` is valid UTF-8 without control characters other than tabs, carriage returns
// and line breaks, and each line is blank, a comment (";" or "#" first), a section ("[name]")
// or a key with a value ("key=value", the key not empty): a value's quotes come in pairs, and
// a value written as "@Type(" ends with ")".
bool isWellFormed(std::string_view text);

// `text` without the blanks (spaces, tabs, carriage returns) at either end, as INI and
// desktop-entry readers take keys and values.
std::string_view trimmed(std::string_view text);

}  // namespace keelbar::IniSyntax
