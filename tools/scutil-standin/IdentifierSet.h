#pragma once
// The configuration identifiers seen so far in a state file's text, kept as their places in
// that text beside a part of their hash, in a flat table, so that a duplicate is found without
// a string, an allocation or more than eight bytes per identifier.

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace keelbar::standin {

class IdentifierSet {
  public:
    // For identifiers that lie in `text`, which must outlive the set and be shorter than 4 GiB
    // (a state file has at most 16 MiB); room for `expected` of them before the table grows.
    IdentifierSet(std::string_view text, std::size_t expected);

    // Adds an identifier that isServiceID accepts and that lies in the text, compared ignoring
    // case; false when it was there already.
    bool insert(std::string_view id);

  private:
    struct Slot {
        std::uint32_t place = 0;  // the identifier's offset in the text plus one; zero is empty
        std::uint32_t hash = 0;   // the low half of its hash, which chooses its slot
    };

    static std::uint64_t hashOf(std::string_view id);
    // Whether two identifiers that isServiceID accepts are the same, ignoring case.
    static bool same(std::string_view one, std::string_view other);
    void grow();

    std::string_view text_;
    std::vector<Slot> slots_;
    std::size_t count_ = 0;
};

}  // namespace keelbar::standin
