#pragma once
// The stored phase of a stand-in configuration. Connecting and disconnecting are timed: they
// end on their own once the delay has passed since the phase began.

#include <optional>
#include <string_view>

namespace keelbar::standin {

enum class Phase { disconnected, connecting, connected, disconnecting };

std::string_view phaseName(Phase phase);
// The phase with exactly this name, or none.
std::optional<Phase> phaseNamed(std::string_view name);

}  // namespace keelbar::standin
