#include "tools/scutil-standin/IdentifierSet.h"

#include <array>

#include "tools/scutil-standin/StateLines.h"

namespace keelbar::standin {

namespace {

constexpr std::size_t firstSlots = 1024;
constexpr std::size_t idLength = 36;

// Where the 32 digits of an identifier are, between its hyphens.
constexpr std::array<std::uint8_t, 32> digitPlaces = {
    0,  1,  2,  3,  4,  5,  6,  7,  9,  10, 11, 12, 14, 15, 16, 17,
    19, 20, 21, 22, 24, 25, 26, 27, 28, 29, 30, 31, 32, 33, 34, 35,
};

std::uint64_t hexValue(char c) {
    // A letter's bit 6 is set: 'A' and 'a' become 10, '0' stays 0.
    const auto byte = static_cast<std::uint64_t>(static_cast<unsigned char>(c));
    return (byte & 0xF) + 9 * (byte >> 6);
}

}  // namespace

IdentifierSet::IdentifierSet(std::string_view text) : text_(text), slots_(firstSlots) {}

std::uint64_t IdentifierSet::hashOf(std::string_view id) {
    std::uint64_t high = 0;
    std::uint64_t low = 0;
    for (std::size_t i = 0; i < 16; ++i) {
        high = (high << 4) | hexValue(id[digitPlaces[i]]);
        low = (low << 4) | hexValue(id[digitPlaces[i + 16]]);
    }
    const std::uint64_t mixed = (high * 0x9E3779B97F4A7C15u) ^ (low * 0xC2B2AE3D27D4EB4Fu);
    return mixed ^ (mixed >> 29);
}

std::string_view IdentifierSet::at(std::uint32_t place) const {
    return text_.substr(place - 1, idLength);
}

bool IdentifierSet::insert(std::string_view id) {
    if (4 * (count_ + 1) > 3 * slots_.size()) grow();
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t slot = hashOf(id) & mask;; slot = (slot + 1) & mask) {
        if (slots_[slot] == 0) {
            slots_[slot] = static_cast<std::uint32_t>(id.data() - text_.data()) + 1;
            ++count_;
            return true;
        }
        if (StateLines::sameID(at(slots_[slot]), id)) return false;
    }
}

void IdentifierSet::grow() {
    std::vector<std::uint32_t> slots(slots_.size() * 2);
    slots.swap(slots_);
    const std::size_t mask = slots_.size() - 1;
    for (const std::uint32_t place : slots) {
        if (place == 0) continue;
        std::size_t slot = hashOf(at(place)) & mask;
        while (slots_[slot] != 0) slot = (slot + 1) & mask;
        slots_[slot] = place;
    }
}

}  // namespace keelbar::standin
