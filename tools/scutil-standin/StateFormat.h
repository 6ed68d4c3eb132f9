#pragma once
// The text form of the stand-in's state file: a version header, the delay, one line per
// configuration with its name escaped, and an end line that shows the file is complete.

#include <optional>
#include <string>
#include <string_view>

#include "tools/scutil-standin/StandinState.h"

namespace keelbar::standin::StateFormat {

inline constexpr std::string_view header = "keelbar-scutil-standin-state";
inline constexpr int version = 1;

struct Parsed {
    std::optional<StandinState> state;
    std::string error;  // what is wrong, with its line number, when `state` is absent
};

// Reads any text without throwing: the state, or what is wrong with the text.
Parsed parse(std::string_view text);
std::string serialise(const StandinState& state);

}  // namespace keelbar::standin::StateFormat
