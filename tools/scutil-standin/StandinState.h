#pragma once
// Everything the stand-in remembers between runs: the transition delay and the configurations
// in the order they were added (the order the list prints).

#include <string_view>
#include <vector>

#include "tools/scutil-standin/Configuration.h"

namespace keelbar::standin {

struct StandinState {
    static constexpr double defaultDelay = 1.5;
    static constexpr double maximumDelay = 86400;

    double delay = defaultDelay;
    std::vector<Configuration> configurations;

    // The state of a first run: "Office", "Home Lab" and "Travel", disconnected and normal.
    static StandinState demo();

    // The configuration with this identifier (compared ignoring case), or null.
    Configuration* withID(std::string_view id);

    bool operator==(const StandinState&) const = default;
};

}  // namespace keelbar::standin
