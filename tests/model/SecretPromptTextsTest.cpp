#include "model/SecretPromptTexts.h"

#include <gtest/gtest.h>

#include <string>

namespace keelbar {
namespace {

struct SafeCase {
    const char* name;
    std::string text;
    bool lines;
    std::string shown;
};

class TerminalSafe : public ::testing::TestWithParam<SafeCase> {};

// Nothing from a profile reaches the terminal as a command to it.
TEST_P(TerminalSafe, ShowsControlsAsQuestionMarks) {
    EXPECT_EQ(terminalSafe(GetParam().text, GetParam().lines), GetParam().shown);
}

void PrintTo(const SafeCase& test, std::ostream* out) {
    *out << test.name;
}

INSTANTIATE_TEST_SUITE_P(
    Texts, TerminalSafe,
    ::testing::Values(
        SafeCase{"plain", "B\u00fcro \u201cM\u00fcnchen\u201d", false,
                 "B\u00fcro \u201cM\u00fcnchen\u201d"},
        SafeCase{"escapeRetitlesWindow", "Office\x1b]0;owned\x07", false, "Office?]0;owned?"},
        SafeCase{"carriageReturnOverwrites", "Office\rPassword for Bank: ", false,
                 "Office?Password for Bank: "},
        SafeCase{"lineBreaksInAName", "Office\nHome\t", false, "Office?Home?"},
        SafeCase{"lineBreaksInAMessage", "Line one\nLine\ttwo\x7f", true, "Line one\nLine\ttwo?"},
        // U+009B is the one-byte form of the escape that starts a control sequence; U+00A0
        // (no-break space) is text.
        SafeCase{"c1Controls",
                 "a\xc2\x9b"
                 "31mb\xc2\xa0"
                 "c\xc2",
                 false,
                 "a?31mb\xc2\xa0"
                 "c\xc2"}),
    [](const auto& param) { return std::string(param.param.name); });

}  // namespace
}  // namespace keelbar
