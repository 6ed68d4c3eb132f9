#include "tools/scutil-standin/Phase.h"

#include <array>
#include <utility>

namespace keelbar::standin {

namespace {

constexpr std::array<std::pair<Phase, std::string_view>, 4> names{{
    {Phase::disconnected, "disconnected"},
    {Phase::connecting, "connecting"},
    {Phase::connected, "connected"},
    {Phase::disconnecting, "disconnecting"},
}};

}  // namespace

std::string_view phaseName(Phase phase) {
    for (const auto& [value, name] : names) {
        if (value == phase) return name;
    }
    return "disconnected";
}

std::optional<Phase> phaseNamed(std::string_view name) {
    for (const auto& [value, word] : names) {
        if (word == name) return value;
    }
    return std::nullopt;
}

}  // namespace keelbar::standin
