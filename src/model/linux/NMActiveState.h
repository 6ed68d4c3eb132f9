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

// The state NetworkManager means by `number`; numbers it may add later count as unknown.
inline NMActiveState activeStateFrom(std::uint32_t number) {
    return number <= static_cast<std::uint32_t>(NMActiveState::deactivated)
               ? static_cast<NMActiveState>(number)
               : NMActiveState::unknown;
}

}  // namespace keelbar
