/*
 * Checks the decoding of one code point and the search for the first ill-formed byte. A fault
 * decodes to U+FFFD together with the number of bytes it took, which tells a caller where to go
 * on.
 */
#include "model/UTF8.h"

#include <gtest/gtest.h>

#include <string>

namespace keelbar {
namespace {

struct DecodeCase {
    const char* what;
    std::string bytes;
    char32_t value;
    std::size_t length;
    bool wellFormed;

    friend std::ostream& operator<<(std::ostream& os, const DecodeCase& c) { return os << c.what; }
};

class Decoding : public ::testing::TestWithParam<DecodeCase> {};

TEST_P(Decoding, GivesTheCodePointAndTheBytesItTook) {
    const UTF8::CodePoint point = UTF8::decode(GetParam().bytes, 0);
    EXPECT_EQ(point.value, GetParam().value) << GetParam().what;
    EXPECT_EQ(point.length, GetParam().length) << GetParam().what;
    EXPECT_EQ(point.wellFormed, GetParam().wellFormed) << GetParam().what;
}

// A sequence cut short takes the bytes that still formed a proper beginning: F0 9F before 41 has
// length 2, and 41 is left to be decoded next. A0 after ED and 80 after E0 are not allowed at all,
// so there the lead byte alone is the fault, with length 1.
INSTANTIATE_TEST_SUITE_P(
    Table, Decoding,
    ::testing::Values(DecodeCase{"ASCII", "Az", U'A', 1, true},
                      DecodeCase{"two bytes", "\xC3\xA9", U'\u00E9', 2, true},
                      DecodeCase{"three bytes", "\xE2\x82\xAC", U'\u20AC', 3, true},
                      DecodeCase{"four bytes", "\xF0\x9F\x98\x80", U'\U0001F600', 4, true},
                      DecodeCase{"the highest code point", "\xF4\x8F\xBF\xBF", U'\U0010FFFF', 4,
                                 true},
                      DecodeCase{"a lone continuation byte", "\x80", 0xFFFD, 1, false},
                      DecodeCase{"cut short by the end", "\xE2\x82", 0xFFFD, 2, false},
                      DecodeCase{"cut short by another lead", "\xF0\x9F\x41", 0xFFFD, 2, false},
                      DecodeCase{"a surrogate", "\xED\xA0\x80", 0xFFFD, 1, false},
                      DecodeCase{"an overlong form", "\xE0\x80\xAF", 0xFFFD, 1, false}));

TEST(FirstIllFormed, IsTheSizeForValidTextAndTheOffsetOfTheFirstFault) {
    EXPECT_EQ(UTF8::firstIllFormed(""), 0u);
    EXPECT_EQ(UTF8::firstIllFormed("plain ASCII text, longer than a word"), 36u);
    EXPECT_EQ(UTF8::firstIllFormed("Büro Zürich 😀"), std::string("Büro Zürich 😀").size());
    // C3 needs a continuation byte and "(" is none, so the offset is that of C3, after twelve good
    // bytes.
    EXPECT_EQ(UTF8::firstIllFormed("twelve bytes\xC3(x"), 12u);
    EXPECT_EQ(UTF8::firstIllFormed("\xC3\xA9\xFF"), 2u);
}

}  // namespace
}  // namespace keelbar
