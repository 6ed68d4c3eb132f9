// Compares the folded comparisons with a plain reference: both texts made valid, decoded
// whole, lower-cased through the C.UTF-8 locale and compared as strings. The input is the
// text, a NUL byte and the pattern.

#include <cstddef>
#include <cstdint>
#include <locale>
#include <string>
#include <string_view>

#include "model/CaseInsensitive.h"
#include "model/SCUtil.h"

namespace {

std::wstring reference(std::string text) {
    static const std::locale locale("C.UTF-8");
    const auto& ctype = std::use_facet<std::ctype<wchar_t>>(locale);
    // The decoding below trusts each lead byte for its length, so the text must be valid first.
    keelbar::SCUtil::makeValidUTF8(text);
    std::wstring folded;
    for (std::size_t at = 0; at < text.size();) {
        const auto lead = static_cast<unsigned char>(text[at]);
        const std::size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
        // The shift leaves just the lead byte's payload bits. For the bytes C3 89 the length is 2,
        // the mask 1F and the payload 3; adding the 9 of the second byte gives C9, which folds to
        // E9.
        auto point = static_cast<char32_t>(length == 1 ? lead : lead & (0x7F >> length));
        for (std::size_t i = 1; i < length; ++i) {
            point = (point << 6) | (static_cast<unsigned char>(text[at + i]) & 0x3F);
        }
        folded.push_back(ctype.tolower(static_cast<wchar_t>(point)));
        at += length;
    }
    return folded;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const std::size_t cut = input.find('\0');
    // Without a NUL there is no pattern to compare.
    if (cut == std::string_view::npos) return 0;
    const std::string_view text = input.substr(0, cut);
    // The cut is at the first NUL, so the pattern may hold more of them while the text has none.
    const std::string_view part = input.substr(cut + 1);

    const std::wstring foldedText = reference(std::string(text));
    const std::wstring foldedPart = reference(std::string(part));
    const keelbar::CaseInsensitive::Pattern pattern(part);
    if (pattern.equals(text) != (foldedText == foldedPart)) __builtin_trap();
    // find() reports an empty string at position 0, but an empty pattern is expected to be found
    // nowhere, though it does equal an empty text.
    const bool contained = !foldedPart.empty() && foldedText.find(foldedPart) != std::wstring::npos;
    if (pattern.isFoundIn(text) != contained) __builtin_trap();
    return 0;
}
