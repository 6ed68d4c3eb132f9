#include "tools/scutil-standin/Validation.h"

#include <arpa/inet.h>

#include <algorithm>
#include <array>
#include <cctype>

namespace keelbar::standin {

namespace {

bool isHexDigit(char c) {
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
}

}  // namespace

bool isServiceID(std::string_view text) {
    if (text.size() != 36) return false;
    bool valid = text[8] == '-' && text[13] == '-' && text[18] == '-' && text[23] == '-';
    for (std::size_t i = 0; i < text.size(); ++i) {
        valid &= isHexDigit(text[i]) || i == 8 || i == 13 || i == 18 || i == 23;
    }
    return valid;
}

bool isIPv4Address(std::string_view text) {
    // "255.255.255.255" is the longest; inet_pton needs the text terminated.
    std::array<char, 16> terminated{};
    if (text.size() >= terminated.size()) return false;
    text.copy(terminated.data(), text.size());
    in_addr parsed{};
    return inet_pton(AF_INET, terminated.data(), &parsed) == 1;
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
