#pragma once
// A fixed table of an enumeration's values and the words that name them, looked up both ways.

#include <array>
#include <cstddef>
#include <optional>
#include <string_view>
#include <utility>

namespace keelbar::standin {

template <typename Value, std::size_t Count>
class Words {
  public:
    constexpr explicit Words(std::array<std::pair<Value, std::string_view>, Count> entries)
        : entries_(entries) {}

    // The word of `value`; the first entry's for a value the table lacks.
    constexpr std::string_view of(Value value) const {
        for (const auto& [entry, word] : entries_) {
            if (entry == value) return word;
        }
        return entries_.front().second;
    }

    // The value named exactly `word`, or none.
    constexpr std::optional<Value> named(std::string_view word) const {
        for (const auto& [entry, name] : entries_) {
            if (name == word) return entry;
        }
        return std::nullopt;
    }

  private:
    std::array<std::pair<Value, std::string_view>, Count> entries_;
};

}  // namespace keelbar::standin
