#include "tools/scutil-standin/Validation.h"

#include <arpa/inet.h>

#include <algorithm>
#include <cctype>

namespace keelbar::standin {

bool isServiceID(std::string_view text) {
    if (text.size() != 36) return false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const bool hyphenPlace = i == 8 || i == 13 || i == 18 || i == 23;
        const auto c = static_cast<unsigned char>(text[i]);
        if (hyphenPlace ? c != '-' : std::isxdigit(c) == 0) return false;
    }
    return true;
}

bool isIPv4Address(std::string_view text) {
    const std::string terminated(text);
    in_addr parsed{};
    return inet_pton(AF_INET, terminated.c_str(), &parsed) == 1;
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
