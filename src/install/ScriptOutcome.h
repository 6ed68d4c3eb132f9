#pragma once
// The result of running a script with administrator privileges.

#include <optional>
#include <string>

namespace keelbar {

struct ScriptOutcome {
    enum class Kind { notMade, succeeded, failed };
    Kind kind = Kind::notMade;
    std::optional<std::string> errorMessage;  // the runner's message when it failed, if it gave one
};

}  // namespace keelbar
