/*
 * These tests pin down how UTF-8 texts are compared without regard to case, code point by code
 * point. One table drives both questions asked of a pattern: whether it equals a text and whether
 * it occurs in one. A separate test asks one pattern about several texts.
 */
#include "model/CaseInsensitive.h"

#include <gtest/gtest.h>

#include <string>

namespace keelbar {
namespace {

struct FoldCase {
    const char* what;
    std::string text;
    std::string pattern;
    // Equal texts also contain each other, except that an empty pattern equals an empty text yet
    // is found in none.
    bool equal;
    bool contained;

    // GoogleTest prints a parameter through this operator, so a failure shows the case's
    // description instead of a dump of its bytes.
    friend std::ostream& operator<<(std::ostream& os, const FoldCase& c) { return os << c.what; }
};

class Folding : public ::testing::TestWithParam<FoldCase> {};

TEST_P(Folding, ComparesCodePointsLowerCased) {
    const CaseInsensitive::Pattern pattern(GetParam().pattern);
    EXPECT_EQ(pattern.equals(GetParam().text), GetParam().equal) << GetParam().what;
    EXPECT_EQ(pattern.isFoundIn(GetParam().text), GetParam().contained) << GetParam().what;
}

// The UTF-8 bytes of U+FFFD, which stands in for ill-formed input.
const std::string fffd = "\xEF\xBF\xBD";

// Some letters change length when lowered: the three-byte Kelvin sign becomes a one-byte k, so
// byte lengths cannot rule out a match beforehand. The overlapping cases need a search that falls
// back correctly: in "aaab" the pattern "aab" fails at the third letter and matches from the
// second.
INSTANTIATE_TEST_SUITE_P(
    Table, Folding,
    ::testing::Values(
        FoldCase{"ASCII letters", "Work", "wORK", true, true},
        FoldCase{"ASCII neighbours of the letters stay apart", "@[", "`{", false, false},
        FoldCase{"a part of a longer name", "Work Backup", "BACKUP", false, true},
        FoldCase{"Latin letters with marks", "Büro Zürich", "BÜRO ZÜRICH", true, true},
        FoldCase{"Cyrillic", "Офис", "ОФИС", true, true},
        FoldCase{"Greek capital sigma lowers to the medial form only", "σοφος", "ΣΟΦΟΣ", false,
                 false},
        FoldCase{"the Kelvin sign lowers to a one-byte k", "kelvin", "\u212Aelvin", true, true},
        FoldCase{"dotted capital I lowers to i", "istanbul", "İSTANBUL", true, true},
        FoldCase{"title case digraph", "ǆ", "ǅ", true, true},
        FoldCase{"capital sharp s", "straße", "STRAẞE", true, true},
        FoldCase{"no expansion: sharp s is not ss", "strasse", "STRAßE", false, false},
        FoldCase{"full-width letters", "ａｂ", "ＡＢ", true, true},
        FoldCase{"letters without case", "😀 办公室", "😀 办公室", true, true},
        FoldCase{"an ill-formed byte reads as U+FFFD", "a" + fffd, "A\xFF", true, true},
        FoldCase{"a truncated sequence is one U+FFFD", "a\xE2\x80z", "A" + fffd + "Z", true, true},
        FoldCase{"an overlong form is one U+FFFD a byte", "\xC0\xAF", fffd, false, true},
        FoldCase{"both empty", "", "", true, false},
        FoldCase{"no text contains the empty pattern", "Work", "", false, false},
        FoldCase{"a pattern longer than the text", "ab", "abc", false, false},
        FoldCase{"a match after a partial one that overlaps it", "aaab", "AAB", false, true},
        FoldCase{"a repeated prefix", "abababc", "ABABC", false, true},
        FoldCase{"a near match at the end", "abab", "abc", false, false},
        FoldCase{"a match across multi-byte letters", "xÜy", "üY", false, true}));

TEST(CaseInsensitivePattern, ComparesWithManyTextsInTurn) {
    const CaseInsensitive::Pattern pattern("lab");
    EXPECT_TRUE(pattern.isFoundIn("Home Lab"));
    EXPECT_FALSE(pattern.isFoundIn("Office"));
    EXPECT_TRUE(pattern.equals("LAB"));
    // The first "la" matches partly and fails at the space; the search must then still find the
    // whole word.
    EXPECT_TRUE(pattern.isFoundIn("la lab"));
}

}  // namespace
}  // namespace keelbar
