/*
 * Checks the two ways of escaping text for display, and the reading back of an escaped text. Each
 * table row feeds one input to `escaped` and to `escapedKeepingLines`, which differ only in what
 * they do with line feeds and tabs. Two further tests hold `unescaped` to being the strict inverse
 * of `escaped`: what was escaped comes back unchanged, and a text the escaping could not have
 * produced gives no value.
 */
#include "model/Escaping.h"

#include <gtest/gtest.h>

#include <string>

namespace keelbar {
namespace {

struct EscapeCase {
    const char* what;
    // A `std::string` and not a C string, because a row may hold a NUL, which would end a C string
    // early.
    std::string text;
    std::string escaped;
    // Where a message keeps its line feeds and tabs.
    std::string keepingLines;

    friend std::ostream& operator<<(std::ostream& os, const EscapeCase& c) { return os << c.what; }
};

class Escaped : public ::testing::TestWithParam<EscapeCase> {};

TEST_P(Escaped, ShowsEveryControlAsAVisibleEscape) {
    EXPECT_EQ(Escaping::escaped(GetParam().text), GetParam().escaped);
    EXPECT_EQ(Escaping::escapedKeepingLines(GetParam().text), GetParam().keepingLines);
}

// Several literals are split because a hex escape in C++ takes in every hex digit after it: "\x9b"
// followed directly by "31" would be read as one number. The NUL row gives its length of 3 for a
// similar reason, as the string would otherwise be empty. A carriage return is escaped in both
// forms, so only line feed and tab tell the last two columns apart.
INSTANTIATE_TEST_SUITE_P(
    Texts, Escaped,
    ::testing::Values(
        EscapeCase{"plain text stays byte for byte", "B\u00fcro \u201cM\u00fcnchen\u201d \"x\" [y]",
                   "B\u00fcro \u201cM\u00fcnchen\u201d \"x\" [y]",
                   "B\u00fcro \u201cM\u00fcnchen\u201d \"x\" [y]"},
        EscapeCase{"a forged listing line", "Evil\tConnected \u00b7 9:99\t6.6.6.6\nHome",
                   "Evil\\tConnected \u00b7 9:99\\t6.6.6.6\\nHome",
                   "Evil\tConnected \u00b7 9:99\t6.6.6.6\nHome"},
        EscapeCase{"a carriage return that would overwrite the line", "Office\rPassword for Bank: ",
                   "Office\\rPassword for Bank: ", "Office\\rPassword for Bank: "},
        EscapeCase{"line breaks in a name", "Office\nHome\t", "Office\\nHome\\t", "Office\nHome\t"},
        EscapeCase{"a message of several lines", "Line one\nLine\ttwo\x7f",
                   "Line one\\nLine\\ttwo\\x7f", "Line one\nLine\ttwo\\x7f"},
        EscapeCase{"a backslash is doubled, so that escapes stay unambiguous", "a\\tb\\",
                   "a\\\\tb\\\\", "a\\\\tb\\\\"},
        EscapeCase{"an escape sequence that retitles the window", "Office\x1b]0;owned\x07",
                   "Office\\x1b]0;owned\\x07", "Office\\x1b]0;owned\\x07"},
        EscapeCase{"vertical tab, form feed, delete", "a\vb\fc\x7f", "a\\x0bb\\x0cc\\x7f",
                   "a\\x0bb\\x0cc\\x7f"},
        EscapeCase{"NUL and the first and last C0 controls", std::string("\0\x01\x1f", 3),
                   "\\x00\\x01\\x1f", "\\x00\\x01\\x1f"},
        // U+009B is the one-byte form of the escape that starts a control sequence; U+00A0
        // (no-break space), the first character after the C1 controls, is text.
        EscapeCase{"C1 controls as UTF-8 writes them",
                   "a\xc2\x80\xc2\x9b"
                   "31mb\xc2\x9f\xc2\xa0"
                   "c\xc2",
                   "a\\x80\\x9b31mb\\x9f\xc2\xa0"
                   "c\xEF\xBF\xBD",
                   "a\\x80\\x9b31mb\\x9f\xc2\xa0"
                   "c\xEF\xBF\xBD"},
        // A lone byte 0x9B is no C1 control in UTF-8: it shows as the tool's output reader
        // shows it.
        EscapeCase{"ill-formed UTF-8 becomes U+FFFD",
                   "a\x9b"
                   "b\xc2",
                   "a\xEF\xBF\xBD"
                   "b\xEF\xBF\xBD",
                   "a\xEF\xBF\xBD"
                   "b\xEF\xBF\xBD"},
        EscapeCase{"an empty text", "", "", ""}));

TEST(Escaping, UnescapingGivesBackWhatWasEscaped) {
    // The length 13 keeps the leading NUL and counts bytes, not characters: NUL 1, U+0080, U+009F
    // and U+00A0 2 each, the space 1, U+00FC 2 and U+201C 3. Change it along with the text. No
    // ill-formed UTF-8 belongs here, since escaping replaces it with U+FFFD and the original bytes
    // cannot come back.
    for (const std::string& text :
         {std::string("Evil\tConnected\t6.6.6.6\n\r\\\x1b\x07\x7f"),
          std::string("\0\xc2\x80\xc2\x9f\xc2\xa0 \u00fc\u201c", 13), std::string()}) {
        EXPECT_EQ(Escaping::unescaped(Escaping::escaped(text)), text);
    }
}

struct RejectedCase {
    const char* what;
    std::string text;
};

// Only what the rule writes reads back: each text has one escaped form.
TEST(Escaping, UnescapingRefusesWhatTheRuleNeverWrites) {
    for (const auto& [what, text] : std::initializer_list<RejectedCase>{
             {"an unknown escape", "a\\q"},
             {"a lone backslash at the end", "a\\"},
             {"a short hex escape", "a\\x1"},
             {"upper-case hex digits", "a\\x1B"},
             {"a hex escape of a printable character", "\\x41"},
             {"a hex escape of a tab", "\\x09"},
             {"a hex escape past the C1 controls", "\\xa0"},
             {"a raw tab", "a\tb"},
             {"a raw C1 control", "a\xc2\x9b"},
             {"ill-formed UTF-8", "a\xff"},
         }) {
        // Comparing with `std::nullopt` tells a refusal from an empty result, which is the valid
        // answer for an empty text.
        EXPECT_EQ(Escaping::unescaped(text), std::nullopt) << what;
    }
}

}  // namespace
}  // namespace keelbar
