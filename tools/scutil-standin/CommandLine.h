#pragma once
// Turns the stand-in's arguments into a Command, checking every value before any state is
// touched, and holds the usage text.

#include <optional>
#include <string>
#include <vector>

#include "tools/scutil-standin/Command.h"

namespace keelbar::standin::CommandLine {

struct Parsed {
    std::optional<Command> command;
    bool help = false;  // --help, -h or --standin help: print the usage and do nothing else
    std::string error;  // what is wrong with the arguments, when neither of the above
};

// `arguments` without the program path.
Parsed parse(const std::vector<std::string>& arguments);
std::string usage();

}  // namespace keelbar::standin::CommandLine
