#pragma once
// Reading UTF-8 one code point at a time, each maximal ill-formed subpart read as one U+FFFD,
// so that every text compares and prints as the same valid text.

#include <cstddef>
#include <string_view>

namespace keelbar::UTF8 {

inline constexpr char32_t replacementCharacter = 0xFFFD;
// U+FFFD as UTF-8.
inline constexpr std::string_view replacementBytes = "\xEF\xBF\xBD";

struct CodePoint {
    char32_t value;
    // How many bytes it took: the sequence, or the ill-formed subpart it replaces.
    std::size_t length;
    bool wellFormed;
};

// The code point that starts at `at`, which must be before the end of `bytes`.
CodePoint decode(std::string_view bytes, std::size_t at);

// Where the first ill-formed subpart of `bytes` starts, or the size of `bytes` when there
// is none.
std::size_t firstIllFormed(std::string_view bytes);

}  // namespace keelbar::UTF8
