/*
 * Accepts or rejects INI text as a whole. Encoding is checked first, then control bytes, then each
 * line on its own, and the first failure ends the check. The steps narrow views of the caller's
 * text, so what trimmed returns lasts only as long as that text.
 */
#include "menubar/core/IniSyntax.h"

#include "model/UTF8.h"

namespace keelbar::IniSyntax {

namespace {

// A backslash hides the character after it from the count: "a\"b" has two counted quotes and
// passes, while "a\" leaves one open and fails.
bool valueIsWhole(std::string_view value) {
    bool quoted = false;
    for (std::size_t i = 0; i < value.size(); ++i) {
        if (value[i] == '\\') {
            ++i;
        } else if (value[i] == '"') {
            quoted = !quoted;
        }
    }
    if (quoted) return false;
    if (value.empty() || value.front() != '@') return true;
    const auto open = value.find('(');
    return open == std::string_view::npos || value.back() == ')';
}

bool lineIsWellFormed(std::string_view line) {
    line = trimmed(line);
    if (line.empty() || line.front() == ';' || line.front() == '#') return true;
    if (line.front() == '[') return line.size() >= 2 && line.back() == ']';
    const auto equals = line.find('=');
    if (equals == std::string_view::npos || trimmed(line.substr(0, equals)).empty()) return false;
    return valueIsWhole(trimmed(line.substr(equals + 1)));
}

}  // namespace

bool isWellFormed(std::string_view text) {
    if (UTF8::firstIllFormed(text) != text.size()) return false;
    for (const char c : text) {
        // Where char is signed, the bytes of multi-byte characters are negative and would fall
        // below 0x20 without the cast.
        const auto byte = static_cast<unsigned char>(c);
        if ((byte < 0x20 && c != '\t' && c != '\r' && c != '\n') || byte == 0x7f) return false;
    }
    while (!text.empty()) {
        const auto newline = text.find('\n');
        if (!lineIsWellFormed(text.substr(0, newline))) return false;
        text = newline == std::string_view::npos ? std::string_view() : text.substr(newline + 1);
    }
    return true;
}

std::string_view trimmed(std::string_view text) {
    const auto first = text.find_first_not_of(" \t\r");
    if (first == std::string_view::npos) return {};
    const auto last = text.find_last_not_of(" \t\r");
    return text.substr(first, last - first + 1);
}

}  // namespace keelbar::IniSyntax
