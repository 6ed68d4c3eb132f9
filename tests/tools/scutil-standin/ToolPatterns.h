#pragma once
// The patterns through which the program reads the tool's output, so that the stand-in's
// output is checked against what the program will really match.

#include <regex>

namespace keelbar::standin::test {

// One line of `--nc list`: group 1 the status word, group 2 the identifier, group 3 the name.
inline const std::regex listLine(
    R"re(^\*\s+\(([^)]*)\)\s+([0-9A-Fa-f-]{36})\s[^\n]*?"([^\n]*)"\s+\[[^\]]*\]\s*$)re");
// The first IPv4 address of `--nc status` output.
inline const std::regex address(
    R"re(IPv4 : <dictionary> \{\s*Addresses : <array> \{\s*0 : ([0-9.]+))re");
// The connect time of `--nc status` output.
inline const std::regex connectTime(R"re(ConnectTime : (\d+))re");

}  // namespace keelbar::standin::test
