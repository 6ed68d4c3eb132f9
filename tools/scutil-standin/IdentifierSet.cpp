#include "tools/scutil-standin/IdentifierSet.h"

#include <cstring>

namespace keelbar::standin {

namespace {

constexpr std::size_t firstSlots = 1024;
constexpr std::size_t idLength = 36;

constexpr std::uint64_t caseBits = 0x2020202020202020u;

}  // namespace

IdentifierSet::IdentifierSet(std::string_view text) : text_(text), slots_(firstSlots) {}

std::uint64_t IdentifierSet::hashOf(std::string_view id) {
    // Setting bit 5 of each of an identifier's characters puts its letters in lower case and
    // leaves its digits and hyphens as they are.
    std::uint64_t hash = 0;
    for (std::size_t i = 0; i < 32; i += 8) {
        std::uint64_t word = 0;
        std::memcpy(&word, id.data() + i, sizeof word);
        hash = (hash ^ (word | caseBits)) * 0x9E3779B97F4A7C15u;
    }
    std::uint32_t last = 0;
    std::memcpy(&last, id.data() + 32, sizeof last);
    hash = (hash ^ (last | static_cast<std::uint32_t>(caseBits))) * 0x9E3779B97F4A7C15u;
    // A product's low bits depend only on its factors' low bits: mixed down, every character
    // reaches the bits that choose the slot.
    hash ^= hash >> 33;
    hash *= 0xFF51AFD7ED558CCDu;
    hash ^= hash >> 33;
    return hash;
}

bool IdentifierSet::same(std::string_view one, std::string_view other) {
    for (std::size_t i = 0; i < 32; i += 8) {
        std::uint64_t a = 0;
        std::uint64_t b = 0;
        std::memcpy(&a, one.data() + i, sizeof a);
        std::memcpy(&b, other.data() + i, sizeof b);
        if ((a | caseBits) != (b | caseBits)) return false;
    }
    std::uint32_t a = 0;
    std::uint32_t b = 0;
    std::memcpy(&a, one.data() + 32, sizeof a);
    std::memcpy(&b, other.data() + 32, sizeof b);
    return (a | static_cast<std::uint32_t>(caseBits)) == (b | static_cast<std::uint32_t>(caseBits));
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
        if (same(at(slots_[slot]), id)) return false;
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
