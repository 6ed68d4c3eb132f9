/*
 * Compares the address check with inet_pton and the identifier check with a rule for each
 * character position. The addresses come from a list of odd forms and from a sweep over every
 * short text of a small alphabet.
 */
#include "tools/scutil-standin/Validation.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace keelbar::standin {
namespace {

bool inetAccepts(const std::string& text) {
    in_addr parsed{};
    return inet_pton(AF_INET, text.c_str(), &parsed) == 1;
}

TEST(StandinValidation, AcceptsTheAddressesThatInetPtonAccepts) {
    const std::vector<std::string> named = {
        "10.8.0.2",       "0.0.0.0",   "255.255.255.255", "256.1.1.1",    "1.2.3.04",
        "1.2.3",          "1.2.3.4.5", " 1.2.3.4",        "1.2.3.4 ",     "1..2.3",
        ".1.2.3",         "1.2.3.4.",  "300.0.0.0",       "1.2.3.256",    "",
        "1.2.3.0x1",      "01.2.3.4",  "1.2.3.-4",        "9999999999.1", "1.2.3.4/8",
        "192.168.200.17",
    };
    for (const auto& text : named) EXPECT_EQ(isIPv4Address(text), inetAccepts(text)) << text;

    // Every text of up to seven characters from digits that make numbers near 255, and dots.
    const std::string alphabet = "01256.";
    std::vector<std::size_t> digits;
    for (std::size_t length = 1; length <= 7; ++length) {
        digits.assign(length, 0);
        for (;;) {
            std::string text;
            for (const auto d : digits) text += alphabet[d];
            ASSERT_EQ(isIPv4Address(text), inetAccepts(text)) << text;
            // Adds one to the counter: a digit that reaches 6 returns to 0 and carries into the
            // next. A carry past the last digit means that all texts of this length are done.
            std::size_t i = 0;
            while (i < length && ++digits[i] == alphabet.size()) digits[i++] = 0;
            if (i == length) break;
        }
    }
}

TEST(StandinValidation, ChecksIdentifiersCharacterByCharacter) {
    const std::string valid = "6a4E2C1B-1D2F-4A5B-9C8D-7E6F5A4B3C2D";
    EXPECT_TRUE(isServiceID(valid));
    for (std::size_t place = 0; place < valid.size(); ++place) {
        // g and G lie just past the hexadecimal letters, and \xC3 is negative where char is
        // signed.
        for (const char c : {'-', 'g', 'G', '0', ' ', '\0', '\xC3'}) {
            std::string changed = valid;
            changed[place] = c;
            // Groups of 8, 4, 4, 4 and 12 digits put the hyphens at these places. Elsewhere 0 is
            // the only hexadecimal digit among the characters tried.
            const bool hyphenPlace = place == 8 || place == 13 || place == 18 || place == 23;
            const bool expected = hyphenPlace ? c == '-' : c == '0';
            EXPECT_EQ(isServiceID(changed), expected) << place << " " << static_cast<int>(c);
        }
    }
    EXPECT_FALSE(isServiceID(valid + "0"));
    EXPECT_FALSE(isServiceID(valid.substr(1)));
}

}  // namespace
}  // namespace keelbar::standin
