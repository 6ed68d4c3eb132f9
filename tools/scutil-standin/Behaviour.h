#pragma once
// How a stand-in configuration answers a start: it connects, refuses at once, gives up after
// the delay, or is unusable altogether.

#include <optional>
#include <string_view>

namespace keelbar::standin {

enum class Behaviour { normal, refuse, fail, invalid };

std::string_view behaviourName(Behaviour behaviour);
// The behaviour with exactly this name, or none.
std::optional<Behaviour> behaviourNamed(std::string_view name);

}  // namespace keelbar::standin
