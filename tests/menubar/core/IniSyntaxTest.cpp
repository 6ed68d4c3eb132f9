/*
 * Feeds whole INI texts to IniSyntax::isWellFormed and compares the answer with the verdict in a
 * table. One parameterised test runs once per row, and a single bad line is enough to make a text
 * ill formed. The accepted rows take in loose forms too, such as comments, CRLF and spaces around
 * the equals sign.
 */
#include "menubar/core/IniSyntax.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "tests/support/CaseNames.h"

namespace keelbar {
namespace {

struct IniText {
    const char* what;
    std::string text;
    bool wellFormed;

    // GoogleTest prints a parameter through this operator. Giving only the label keeps control
    // bytes and broken UTF-8 out of the log.
    friend std::ostream& operator<<(std::ostream& os, const IniText& row) { return os << row.what; }
};

class IniSyntaxTexts : public ::testing::TestWithParam<IniText> {};

TEST_P(IniSyntaxTexts, AreWellFormedOnlyWhenEveryLineReads) {
    EXPECT_EQ(IniSyntax::isWellFormed(GetParam().text), GetParam().wellFormed);
}

// The NUL row passes its length, 16, because a std::string made from the bare literal would stop
// at the NUL after 13 characters and look well formed. In the last row 0xC3 opens a two-byte
// sequence, but 0x28 cannot continue it.
INSTANTIATE_TEST_SUITE_P(
    Texts, IniSyntaxTexts,
    ::testing::Values(IniText{"empty", "", true},
                      IniText{"as QSettings writes it",
                              "[General]\nshowsName=false\nwelcomed=true\n", true},
                      IniText{"comments, blanks and CRLF",
                              "; note\r\n# other\r\n\r\n  [General]  \r\nk = v\r\n", true},
                      IniText{"quoted and typed values",
                              "[General]\na=\"x \\\" y\"\nb=@Variant(\\0\\x1)\n", true},
                      IniText{"a UTF-8 value", "[General]\nname=Büro\n", true},
                      IniText{"no line break at the end", "[General]\nwelcomed=true", true},
                      IniText{"a key without a value", "[General]\nshowsName\n", false},
                      IniText{"a value without a key", "[General]\n=true\n", false},
                      IniText{"an unclosed section", "[Gene", false},
                      IniText{"an unclosed quote", "[General]\na=\"x\n", false},
                      IniText{"a typed value cut short", "[General]\na=@ByteArray(\n", false},
                      IniText{"a control character", "[General]\na=\x1b[2J\n", false},
                      IniText{"a NUL byte", std::string("[General]\na=b\0c\n", 16), false},
                      IniText{"invalid UTF-8", "[General]\na=\xc3\x28\n", false}),
    testing::NamedByWhat());

}  // namespace
}  // namespace keelbar
