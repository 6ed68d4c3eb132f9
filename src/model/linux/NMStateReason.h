#pragma once
// Why NetworkManager says an active connection changed state, in NetworkManager's numbers,
// and a sentence for each that a person can read when an activation failed.

#include <cstdint>
#include <string>

#include "model/Translator.h"

namespace keelbar::NMStateReason {

inline constexpr std::uint32_t userDisconnected = 2;

// The sentence for `reason` in the language of `translator`, ending in a full stop; one that
// names the number for reasons this table does not know.
std::string describe(std::uint32_t reason, const Translator& translator);

}  // namespace keelbar::NMStateReason
