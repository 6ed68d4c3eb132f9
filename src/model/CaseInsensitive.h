#pragma once
// Comparisons of UTF-8 texts that ignore letter case, as users expect when they type a name:
// a query is folded once and then compared with each name without building anything.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace keelbar::CaseInsensitive {

// A text to compare with many others. Both sides are read code point by code point, each
// ill-formed subpart as U+FFFD, and lower-cased by the C.UTF-8 locale's mapping.
class Pattern {
  public:
    explicit Pattern(std::string_view text);

    bool equals(std::string_view text) const;
    // Whether `text` contains the pattern; no text contains the empty pattern.
    bool isFoundIn(std::string_view text) const;

  private:
    std::u32string folded_;
    // For each prefix of `folded_`, the length of its longest proper prefix that is also its
    // suffix: where a search resumes after a mismatch, so that it reads each text once.
    std::vector<std::size_t> resume_;
};

}  // namespace keelbar::CaseInsensitive
