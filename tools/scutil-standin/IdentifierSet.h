#pragma once
// The configuration identifiers seen so far in a state file, as 128-bit numbers in a flat
// table, so that a duplicate is found without a string or an allocation per identifier.

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace keelbar::standin {

class IdentifierSet {
  public:
    // Room for about `expected` identifiers before the table grows.
    explicit IdentifierSet(std::size_t expected = 0);

    // Adds an identifier that isServiceID accepts, compared ignoring case; false when it was
    // there already.
    bool insert(std::string_view id);

  private:
    struct Key {
        std::uint64_t high = 0;
        std::uint64_t low = 0;
        bool operator==(const Key&) const = default;
    };

    static Key keyOf(std::string_view id);
    std::size_t slotOf(const Key& key) const;
    void grow();

    std::vector<Key> keys_;
    std::vector<bool> used_;
    std::size_t count_ = 0;
};

}  // namespace keelbar::standin
