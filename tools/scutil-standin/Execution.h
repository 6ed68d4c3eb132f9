#pragma once
// Carries out one Command on the state at a given uptime second: what to print, the exit
// status, and whether the state changed and must be written back.

#include <cstddef>
#include <functional>
#include <string>

#include "tools/scutil-standin/Command.h"
#include "tools/scutil-standin/StandinState.h"

namespace keelbar::standin::Execution {

inline constexpr int succeeded = 0;
inline constexpr int failed = 1;

struct Outcome {
    int exitCode = succeeded;
    std::string out;
    std::string err;
    bool changed = false;
};

// Gives a fresh configuration identifier.
using IdentifierSource = std::function<std::string()>;

// Settles every finished transition first, so that a later change of the delay does not
// rewrite what has already happened.
Outcome execute(const Command& command, StandinState& state, double now,
                const IdentifierSource& newID);

// A tool command about one configuration (status, start or stop) on that configuration alone,
// its transition settled first; `index` is its place in the list.
Outcome executeOn(const Command& command, Configuration& configuration, std::size_t index,
                  double delay, double now);

}  // namespace keelbar::standin::Execution
