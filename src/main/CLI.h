#pragma once
// The command-line mode: lists the VPN configurations, or switches the one that the name
// words pick and waits for the outcome. Ends with status 0, 1 or 2.

#include <array>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "ServiceContext.h"

namespace keelbar::CLI {

inline constexpr std::array<std::string_view, 4> commands{"--list", "--connect", "--disconnect",
                                                          "--toggle"};

// Whether `word` is exactly one of the command words.
bool isCommand(std::string_view word);

// Runs one command; every word other than "--list", "--connect" and "--toggle" counts as
// "--disconnect". Writes the listing to `out` and the no-match message to `err`.
int run(std::string_view command, const std::vector<std::string>& arguments, ServiceContext context,
        std::ostream& out, std::ostream& err);

}  // namespace keelbar::CLI
