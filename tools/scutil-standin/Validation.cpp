/*
 * Checks text one character at a time, without allocating or throwing, and offers an upper-case
 * copy for identifiers, which are accepted in either case.
 */
#include "tools/scutil-standin/Validation.h"

#include <algorithm>
#include <array>
#include <cctype>

namespace keelbar::standin {

namespace {

constexpr bool isHexDigit(char c) {
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
}

// Built at compile time with an entry for every byte value, so a lookup needs no range check.
constexpr auto hexDigitTable = [] {
    std::array<bool, 256> table{};
    for (int c = 0; c < 256; ++c)
        table[static_cast<std::size_t>(c)] = isHexDigit(static_cast<char>(c));
    return table;
}();

}  // namespace

bool isServiceID(std::string_view text) {
    // Must come first: it keeps the fixed positions read below within the text.
    if (text.size() != 36) return false;
    bool valid = text[8] == '-' && text[13] == '-' && text[18] == '-' && text[23] == '-';
    for (std::size_t i = 0; i < text.size(); ++i) {
        // The four hyphen places are exempt here because they were checked above. The index goes
        // through unsigned char, as a plain char may be negative.
        valid &= hexDigitTable[static_cast<unsigned char>(text[i])] || i == 8 || i == 13 ||
                 i == 18 || i == 23;
    }
    return valid;
}

// The rules of inet_pton for AF_INET: four decimal numbers of at most 255, without leading
// zeros, joined by single dots, and nothing else.
bool isIPv4Address(std::string_view text) {
    int numbers = 0;
    int value = 0;
    bool inNumber = false;
    for (const char c : text) {
        if (c >= '0' && c <= '9') {
            // A value of 0 inside a number means it began with 0, so "0" passes but "01" does not.
            if (inNumber && value == 0) return false;
            value = value * 10 + (c - '0');
            // Checked after each digit, so `value` never exceeds 2559 and cannot overflow.
            if (value > 255) return false;
            if (!inNumber) {
                if (++numbers > 4) return false;
                inNumber = true;
            }
        } else if (c == '.' && inNumber) {
            if (numbers == 4) return false;
            value = 0;
            inNumber = false;
        } else {
            return false;
        }
    }
    // Refuses empty text, too few numbers as in "1.2.3", and a trailing dot.
    return numbers == 4 && inNumber;
}

bool hasLineFeed(std::string_view text) {
    return text.find('\n') != std::string_view::npos;
}

std::string uppercased(std::string_view text) {
    std::string result(text);
    std::transform(result.begin(), result.end(), result.begin(), [](char c) {
        return static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    });
    return result;
}

}  // namespace keelbar::standin
