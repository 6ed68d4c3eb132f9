/*
 * Finds repeated identifiers with a flat hash table whose collisions move on to the next slot.
 * insert hashes the identifier and walks from its slot until it meets an equal entry or an empty
 * slot, which it fills. The table's size is a power of two, so a mask picks the slot, and it stays
 * at most three quarters full, so the walk always ends.
 */
#include "tools/scutil-standin/IdentifierSet.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace keelbar::standin {

namespace {

constexpr std::size_t smallestTable = 64;

constexpr std::uint64_t caseBits = 0x2020202020202020u;

}  // namespace

// Half as much again keeps the expected number under the growth limit: 100 gives 150, rounded up
// to 256 slots, which hold 192.
IdentifierSet::IdentifierSet(std::string_view text, std::size_t expected)
    : text_(text), slots_(std::bit_ceil(std::max(smallestTable, expected + expected / 2))) {}

std::uint64_t IdentifierSet::hashOf(std::string_view id) {
    // Setting bit 5 of each of an identifier's characters puts its letters in lower case and
    // leaves its digits and hyphens as they are.
    std::uint64_t hash = 0;
    // Four words of eight bytes and one of four cover exactly 36 characters, so a shorter
    // identifier would be read past its end.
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

bool IdentifierSet::insert(std::string_view id) {
    // A table of 64 slots takes its 48th identifier as it is and doubles before the 49th.
    if (4 * (count_ + 1) > 3 * slots_.size()) grow();
    const auto hash = static_cast<std::uint32_t>(hashOf(id));
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t slot = hash & mask;; slot = (slot + 1) & mask) {
        Slot& here = slots_[slot];
        if (here.place == 0) {
            here = {static_cast<std::uint32_t>(id.data() - text_.data()) + 1, hash};
            ++count_;
            return true;
        }
        if (here.hash == hash && same(text_.substr(here.place - 1, id.size()), id)) return false;
    }
}

void IdentifierSet::grow() {
    std::vector<Slot> slots(slots_.size() * 2);
    slots.swap(slots_);
    const std::size_t mask = slots_.size() - 1;
    for (const Slot& moved : slots) {
        if (moved.place == 0) continue;
        // The stored hash is enough to place an entry again, and no comparison is needed because
        // the entries already differ.
        std::size_t slot = moved.hash & mask;
        while (slots_[slot].place != 0) slot = (slot + 1) & mask;
        slots_[slot] = moved;
    }
}

}  // namespace keelbar::standin
