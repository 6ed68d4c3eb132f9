#pragma once
// Checks of the values a configuration may hold, shared by the command line and the state
// file reader.

#include <string>
#include <string_view>

namespace keelbar::standin {

// Eight, four, four, four and twelve hexadecimal digits joined by hyphens, either case.
bool isServiceID(std::string_view text);
// A dotted-quad IPv4 address.
bool isIPv4Address(std::string_view text);
// Holds a line feed, which would break a line of the tool's output. A carriage return does not:
// the tool writes it as it is, inside its line.
bool hasLineFeed(std::string_view text);
// `text` with its ASCII letters in upper case.
std::string uppercased(std::string_view text);

}  // namespace keelbar::standin
