/*
 * Builds the filled text in a single left-to-right scan of the pattern, appending to a separate
 * string.
 */
#include "model/Translator.h"

namespace keelbar {

std::string Translator::fill(std::string_view pattern,
                             std::initializer_list<std::string_view> values) {
    std::string text;
    text.reserve(pattern.size());
    std::size_t at = 0;
    while (at < pattern.size()) {
        const char c = pattern[at];
        const auto isDigit = [&](std::size_t i) {
            return i < pattern.size() && pattern[i] >= '0' && pattern[i] <= '9';
        };
        // Refusing 0 as the first digit keeps `number` at least 1, so `number - 1` below cannot
        // wrap.
        if (c != '%' || !isDigit(at + 1) || pattern[at + 1] == '0') {
            text += c;
            ++at;
            continue;
        }
        std::size_t number = static_cast<std::size_t>(pattern[at + 1] - '0');
        std::size_t length = 2;
        // A second digit always joins the number: with one value, "%10" stays as written rather
        // than becoming that value and "0".
        if (isDigit(at + 2)) {
            number = number * 10 + static_cast<std::size_t>(pattern[at + 2] - '0');
            length = 3;
        }
        if (number > values.size()) {
            text.append(pattern.substr(at, length));
        } else {
            text.append(*(values.begin() + (number - 1)));
        }
        at += length;
    }
    return text;
}

}  // namespace keelbar
