/*
 * Decodes UTF-8 strictly and finds where a text first breaks its rules. The search skips ASCII in
 * whole words and leaves the rest to the decoder, so both agree on what is ill-formed.
 */
#include "model/UTF8.h"

#include <cstdint>
#include <cstring>

namespace keelbar::UTF8 {

namespace {

bool isContinuation(unsigned char byte) {
    return (byte & 0xC0) == 0x80;
}

}  // namespace

CodePoint decode(std::string_view bytes, std::size_t at) {
    const auto lead = static_cast<unsigned char>(bytes[at]);
    if (lead < 0x80) return {lead, 1, true};
    std::size_t length = 0;
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
    // C0 and C1 could only start overlong forms of ASCII, so they get the replacement, as do stray
    // continuation bytes and F5 to FF.
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        if (lead == 0xE0) low = 0xA0;
        if (lead == 0xED) high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0) low = 0x90;
        if (lead == 0xF4) high = 0x8F;
    } else {
        return {replacementCharacter, 1, false};
    }
    // The second byte's range rules out overlong forms, surrogates and points past U+10FFFF.
    auto value = static_cast<char32_t>(lead & (0x7F >> length));
    for (std::size_t i = 1; i < length; ++i) {
        if (at + i >= bytes.size()) return {replacementCharacter, i, false};
        const auto byte = static_cast<unsigned char>(bytes[at + i]);
        const bool inRange = i == 1 ? (byte >= low && byte <= high) : isContinuation(byte);
        // The byte that does not fit is left unread, since it may start the next code point: E2 41
        // gives a replacement of length 1, then "A".
        if (!inRange) return {replacementCharacter, i, false};
        value = (value << 6) | (byte & 0x3F);
    }
    return {value, length, true};
}

std::size_t firstIllFormed(std::string_view bytes) {
    constexpr std::uint64_t highBits = 0x8080808080808080;
    std::size_t at = 0;
    while (at < bytes.size()) {
        // Plain ASCII, the bulk of the tool's output, eight bytes at a time.
        std::uint64_t word = 0;
        if (bytes.size() - at >= sizeof word) {
            std::memcpy(&word, bytes.data() + at, sizeof word);
            // No high bit set means eight ASCII bytes, whatever the byte order. Otherwise one code
            // point is decoded below and the next word is tried from there.
            if ((word & highBits) == 0) {
                at += sizeof word;
                continue;
            }
        }
        const CodePoint point = decode(bytes, at);
        if (!point.wellFormed) return at;
        at += point.length;
    }
    return bytes.size();
}

}  // namespace keelbar::UTF8
