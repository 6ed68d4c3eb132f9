/*
 * Converts between a whole state and its file text, leaving the form of configuration lines to
 * StateLines. parse collects configurations as they are read and discards them all if the reading
 * ends in an error.
 */
#include "tools/scutil-standin/StateFormat.h"

#include <array>
#include <charconv>

#include "tools/scutil-standin/StateLines.h"

namespace keelbar::standin::StateFormat {

Parsed parse(std::string_view text) {
    StandinState state;
    const auto reading =
        StateLines::read(text, [&](const StateLines::ConfigurationText& configuration, double) {
            state.configurations.push_back(StateLines::configurationOf(configuration));
        });
    if (!reading.error.empty()) return {std::nullopt, reading.error};
    state.delay = reading.delay;
    return {std::move(state), {}};
}

std::string serialise(const StandinState& state) {
    std::array<char, 64> delay{};
    // Without a given precision this writes the shortest text that reads back as the same double,
    // so the delay survives being saved and loaded.
    const auto end = std::to_chars(delay.data(), delay.data() + delay.size(), state.delay).ptr;
    std::string out;
    out += std::string(header) + " " + std::to_string(version) + "\n";
    out += "delay " + std::string(delay.data(), end) + "\n";
    for (const auto& configuration : state.configurations) {
        StateLines::appendLine(out, configuration);
    }
    out += "end\n";
    return out;
}

}  // namespace keelbar::standin::StateFormat
