#pragma once
// Comparisons of UTF-8 texts that ignore letter case, as users expect when they type a name.

#include <string_view>

namespace keelbar::CaseInsensitive {

bool equals(std::string_view a, std::string_view b);
// Whether `text` contains `part`; no text contains the empty text.
bool contains(std::string_view text, std::string_view part);

}  // namespace keelbar::CaseInsensitive
