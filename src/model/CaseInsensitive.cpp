#include "model/CaseInsensitive.h"

#include <algorithm>
#include <locale>
#include <string>

#include "model/SCUtil.h"

namespace keelbar::CaseInsensitive {

namespace {

std::locale unicodeLocale() {
    try {
        return std::locale("C.UTF-8");
    } catch (const std::runtime_error&) {
        return std::locale::classic();
    }
}

// Decodes `text` (made valid first) and lower-cases every code point.
std::wstring folded(std::string_view text, const std::ctype<wchar_t>& ctype) {
    const std::string valid = SCUtil::validUTF8(text);
    std::wstring result;
    result.reserve(valid.size());
    for (std::size_t at = 0; at < valid.size();) {
        const auto lead = static_cast<unsigned char>(valid[at]);
        const std::size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
        auto point = static_cast<char32_t>(length == 1 ? lead : lead & (0x7F >> length));
        for (std::size_t i = 1; i < length; ++i) {
            point = (point << 6) | (static_cast<unsigned char>(valid[at + i]) & 0x3F);
        }
        result.push_back(ctype.tolower(static_cast<wchar_t>(point)));
        at += length;
    }
    return result;
}

}  // namespace

bool equals(std::string_view a, std::string_view b) {
    const std::locale locale = unicodeLocale();
    const auto& ctype = std::use_facet<std::ctype<wchar_t>>(locale);
    return folded(a, ctype) == folded(b, ctype);
}

bool contains(std::string_view text, std::string_view part) {
    if (part.empty()) return false;
    const std::locale locale = unicodeLocale();
    const auto& ctype = std::use_facet<std::ctype<wchar_t>>(locale);
    return folded(text, ctype).find(folded(part, ctype)) != std::wstring::npos;
}

}  // namespace keelbar::CaseInsensitive
