/*
 * Builds the starting configurations and finds one by identifier.
 */
#include "tools/scutil-standin/StandinState.h"

#include "tools/scutil-standin/Validation.h"

namespace keelbar::standin {

StandinState StandinState::demo() {
    StandinState state;
    // Fields not listed take their defaults, including a start time of 0.
    state.configurations = {
        {"6A4E2C1B-1D2F-4A5B-9C8D-7E6F5A4B3C2D", "Office", "10.8.0.2"},
        {"3F1B8E2A-5C4D-4E6F-8A9B-0C1D2E3F4A5B", "Home Lab", "10.9.0.2"},
        {"9D7C5B3A-1E2F-4A6B-8C0D-2E4F6A8B0C1D", "Travel", "10.10.0.2"},
    };
    return state;
}

Configuration* StandinState::withID(std::string_view id) {
    // Only the argument is uppercased, so stored identifiers must already be uppercase to match.
    const std::string wanted = uppercased(id);
    for (auto& configuration : configurations) {
        if (configuration.id == wanted) return &configuration;
    }
    return nullptr;
}

}  // namespace keelbar::standin
