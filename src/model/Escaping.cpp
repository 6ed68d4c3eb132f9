/*
 * Both writers share one loop that decodes a code point at a time, replaces what is ill-formed,
 * escapes controls and backslashes, and copies the rest. The reader walks the text the same way
 * and refuses whatever the single-line writer could not have produced, so each accepted text has
 * exactly one spelling. Bytes replaced by U+FFFD are not recovered.
 */
#include "model/Escaping.h"

#include "model/UTF8.h"

namespace keelbar::Escaping {

namespace {

constexpr std::string_view hexDigits = "0123456789abcdef";

bool isControl(char32_t point) {
    return point < 0x20 || (point >= 0x7F && point <= 0x9F);
}

// Appends the escape of `point` where it is a control or a backslash; false where it is written
// as it is.
bool appendEscape(std::string& out, char32_t point, bool keepsLines) {
    switch (point) {
        case U'\\':
            out += "\\\\";
            return true;
        case U'\t':
            out += keepsLines ? "\t" : "\\t";
            return true;
        case U'\n':
            out += keepsLines ? "\n" : "\\n";
            return true;
        case U'\r':
            out += "\\r";
            return true;
        default:
            break;
    }
    if (!isControl(point)) return false;
    out += "\\x";
    // A control is at most U+009F, so both indexes stay within the sixteen digits: U+009B gives
    // \x9b.
    out += hexDigits[point >> 4];
    out += hexDigits[point & 0xF];
    return true;
}

std::string written(std::string_view text, bool keepsLines) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t at = 0; at < text.size();) {
        const UTF8::CodePoint point = UTF8::decode(text, at);
        if (!point.wellFormed) {
            out += UTF8::replacementBytes;
        } else if (!appendEscape(out, point.value, keepsLines)) {
            out.append(text.substr(at, point.length));
        }
        // Moves on by the decoded length for ill-formed input too, so one replacement stands for
        // the whole sequence that was decoded.
        at += point.length;
    }
    return out;
}

// Gives -1 for anything but a lower-case digit, so \x1B is refused while \x1b is read.
int hexValue(char c) {
    const auto found = hexDigits.find(c);
    return found == std::string_view::npos ? -1 : static_cast<int>(found);
}

// U+00HH in UTF-8.
void appendLatin1(std::string& out, int value) {
    if (value < 0x80) {
        out += static_cast<char>(value);
    } else {
        // For 0x9B the lead byte is C0 | 2 = C2 and the second 80 | 1B = 9B.
        out += static_cast<char>(0xC0 | (value >> 6));
        out += static_cast<char>(0x80 | (value & 0x3F));
    }
}

}  // namespace

std::string escaped(std::string_view text) {
    return written(text, false);
}

std::string escapedKeepingLines(std::string_view text) {
    return written(text, true);
}

std::optional<std::string> unescaped(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t at = 0; at < text.size();) {
        const UTF8::CodePoint point = UTF8::decode(text, at);
        if (!point.wellFormed || isControl(point.value)) return std::nullopt;
        if (point.value != U'\\') {
            out.append(text.substr(at, point.length));
            at += point.length;
            continue;
        }
        // A backslash at the very end yields a null character here, which matches no escape and is
        // refused below.
        const char kind = at + 1 < text.size() ? text[at + 1] : '\0';
        if (kind == '\\' || kind == 't' || kind == 'n' || kind == 'r') {
            out += kind == 't' ? '\t' : kind == 'n' ? '\n' : kind == 'r' ? '\r' : '\\';
            at += 2;
            continue;
        }
        // The length is checked before the two digits are read, as \x1 at the end has only three
        // bytes.
        if (kind != 'x' || text.size() - at < 4) return std::nullopt;
        const int high = hexValue(text[at + 2]);
        const int low = hexValue(text[at + 3]);
        if (high < 0 || low < 0) return std::nullopt;
        const int value = high * 16 + low;
        // Only the escapes the rule writes: a control that has no shorter one.
        if (!isControl(static_cast<char32_t>(value)) || value == '\t' || value == '\n' ||
            value == '\r') {
            return std::nullopt;
        }
        appendLatin1(out, value);
        at += 4;
    }
    return out;
}

}  // namespace keelbar::Escaping
