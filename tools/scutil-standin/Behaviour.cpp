#include "tools/scutil-standin/Behaviour.h"

#include <array>
#include <utility>

namespace keelbar::standin {

namespace {

constexpr std::array<std::pair<Behaviour, std::string_view>, 4> names{{
    {Behaviour::normal, "normal"},
    {Behaviour::refuse, "refuse"},
    {Behaviour::fail, "fail"},
    {Behaviour::invalid, "invalid"},
}};

}  // namespace

std::string_view behaviourName(Behaviour behaviour) {
    for (const auto& [value, name] : names) {
        if (value == behaviour) return name;
    }
    return "normal";
}

std::optional<Behaviour> behaviourNamed(std::string_view name) {
    for (const auto& [value, word] : names) {
        if (word == name) return value;
    }
    return std::nullopt;
}

}  // namespace keelbar::standin
