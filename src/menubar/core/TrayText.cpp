#include "menubar/core/TrayText.h"

#include "model/UTF8.h"

namespace keelbar {

namespace {

constexpr char32_t controlPictures = 0x2400;
constexpr char32_t deletePicture = 0x2421;

// A character of the Basic Multilingual Plane, U+0800 and above, in UTF-8.
void appendThreeBytes(std::string& out, char32_t point) {
    // For the tab's picture, U+2409, the three bytes are E2 90 89. A point below U+0800 would come
    // out as an overlong, invalid sequence.
    out += static_cast<char>(0xE0 | (point >> 12));
    out += static_cast<char>(0x80 | ((point >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (point & 0x3F));
}

}  // namespace

std::string trayText(std::string_view text) {
    std::string shown;
    shown.reserve(text.size());
    for (std::size_t at = 0; at < text.size();) {
        const UTF8::CodePoint point = UTF8::decode(text, at);
        if (!point.wellFormed || (point.value >= 0x80 && point.value <= 0x9F)) {
            appendThreeBytes(shown, UTF8::replacementCharacter);
        } else if (point.value < 0x20) {
            appendThreeBytes(shown, controlPictures + point.value);
        } else if (point.value == 0x7F) {
            appendThreeBytes(shown, deletePicture);
        } else {
            // The original bytes are copied, not encoded again, so characters of two or four bytes
            // need no encoder here.
            shown.append(text.substr(at, point.length));
        }
        at += point.length;
    }
    return shown;
}

}  // namespace keelbar
