#pragma once
// A program to start by name, with fixed arguments.

#include <string>
#include <vector>

namespace keelbar {

struct ProgramInvocation {
    std::string program;
    std::vector<std::string> arguments;

    bool operator==(const ProgramInvocation&) const = default;
};

}  // namespace keelbar
