#include "tools/scutil-standin/IdentifierSet.h"

#include <algorithm>
#include <array>
#include <bit>

namespace keelbar::standin {

namespace {

constexpr std::size_t smallestTable = 64;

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

IdentifierSet::IdentifierSet(std::size_t expected)
    : keys_(std::bit_ceil(std::max(smallestTable, 2 * expected))), used_(keys_.size()) {}

IdentifierSet::Key IdentifierSet::keyOf(std::string_view id) {
    Key key;
    for (std::size_t i = 0; i < 16; ++i) {
        key.high = (key.high << 4) | hexValue(id[digitPlaces[i]]);
        key.low = (key.low << 4) | hexValue(id[digitPlaces[i + 16]]);
    }
    return key;
}

std::size_t IdentifierSet::slotOf(const Key& key) const {
    const std::uint64_t mixed = (key.high * 0x9E3779B97F4A7C15u) ^ (key.low * 0xC2B2AE3D27D4EB4Fu);
    return static_cast<std::size_t>(mixed ^ (mixed >> 29)) & (keys_.size() - 1);
}

bool IdentifierSet::insert(std::string_view id) {
    if (2 * (count_ + 1) > keys_.size()) grow();
    const Key key = keyOf(id);
    for (std::size_t slot = slotOf(key);; slot = (slot + 1) & (keys_.size() - 1)) {
        if (!used_[slot]) {
            keys_[slot] = key;
            used_[slot] = true;
            ++count_;
            return true;
        }
        if (keys_[slot] == key) return false;
    }
}

void IdentifierSet::grow() {
    std::vector<Key> keys(keys_.size() * 2);
    std::vector<bool> used(keys.size());
    keys.swap(keys_);
    used.swap(used_);
    for (std::size_t i = 0; i < keys.size(); ++i) {
        if (!used[i]) continue;
        std::size_t slot = slotOf(keys[i]);
        while (used_[slot]) slot = (slot + 1) & (keys_.size() - 1);
        keys_[slot] = keys[i];
        used_[slot] = true;
    }
}

}  // namespace keelbar::standin
