#pragma once
// The state of one active NetworkManager connection, with NetworkManager's own numbers.

#include <cstdint>

namespace keelbar {

enum class NMActiveState : std::uint32_t {
    unknown = 0,
    activating = 1,
    activated = 2,
    deactivating = 3,
    deactivated = 4,
};

}  // namespace keelbar
