/*
 * Checks three things around the tool's text: invalid bytes are repaired in place, a run passes
 * its arguments on and drops the output when it failed, and status words map to enum values and
 * back. The byte tests go through a helper that copies the text before the repair, so input and
 * result can be compared. The run tests use a fake tool whose output and failure are set before
 * the call and whose recorded calls are read after it.
 */
#include "model/SCUtil.h"

#include <gtest/gtest.h>

#include "model/VPNStatus.h"
#include "tests/support/FakeToolRunner.h"

namespace keelbar {
namespace {

struct Utf8Case {
    const char* what;
    std::string bytes;
    std::string expected;

    // GoogleTest prints a parameter through this operator, so a failing case shows its label and
    // not its raw bytes.
    friend std::ostream& operator<<(std::ostream& os, const Utf8Case& c) { return os << c.what; }
};

class ValidUTF8 : public ::testing::TestWithParam<Utf8Case> {};

// Takes the text by value: the repair changes the copy, and the caller's string stays as it was.
std::string madeValid(std::string bytes) {
    SCUtil::makeValidUTF8(bytes);
    return bytes;
}

TEST_P(ValidUTF8, ReplacesEachMaximalIllFormedSubpart) {
    EXPECT_EQ(madeValid(GetParam().bytes), GetParam().expected) << GetParam().what;
}

const std::string fffd = "\xEF\xBF\xBD";

TEST(ValidUTF8Text, IsLeftWhereItIs) {
    std::string text(1 << 20, 'x');
    text += "· … ’ 😀";
    const std::string before = text;
    // Compared after the call: an unchanged address shows that valid text was not moved to new
    // storage.
    const char* const storage = text.data();
    SCUtil::makeValidUTF8(text);
    EXPECT_EQ(text.data(), storage);
    EXPECT_EQ(text, before);
}

TEST(ValidUTF8Text, FindsAFaultAtEveryOffsetOfALongRun) {
    // ASCII is skipped in words of several bytes; a fault at any offset in or after one is
    // still found, and so is a well-formed sequence that starts there.
    for (std::size_t at = 0; at < 20; ++at) {
        std::string bytes(20, 'a');
        std::string expected = bytes;
        bytes.replace(at, 1, "\xFF");
        expected.replace(at, 1, fffd);
        EXPECT_EQ(madeValid(bytes), expected) << "fault at " << at;
        // Overwrites the fault with the two bytes of ü, so the text grows to 21 bytes and is
        // valid.
        bytes.replace(at, 1, "\xC3\xBC");
        EXPECT_EQ(madeValid(bytes), bytes) << "sequence at " << at;
    }
}

// E2 80 is a proper beginning cut short by z, so both bytes give one U+FFFD. C0 AF E0 80 AF gives
// five: C0 and AF can start nothing, and 80 may not follow E0.
INSTANTIATE_TEST_SUITE_P(
    Cases, ValidUTF8,
    ::testing::Values(
        Utf8Case{"ASCII and NUL pass", std::string("a\0b", 3), std::string("a\0b", 3)},
        Utf8Case{"well-formed multibyte passes", "· … ’ 😀", "· … ’ 😀"},
        Utf8Case{"a lone continuation byte", "a\x80z", "a" + fffd + "z"},
        Utf8Case{"a truncated sequence is one replacement", "a\xE2\x80z", "a" + fffd + "z"},
        Utf8Case{"truncated at the end", "a\xF0\x9F\x98", "a" + fffd},
        Utf8Case{"overlong encodings", "\xC0\xAF\xE0\x80\xAF", fffd + fffd + fffd + fffd + fffd},
        Utf8Case{"surrogates", "\xED\xA0\x80", fffd + fffd + fffd},
        Utf8Case{"beyond U+10FFFF", "\xF4\x90\x80\x80", fffd + fffd + fffd + fffd},
        Utf8Case{"invalid lead bytes", "\xFE\xFF", fffd + fffd}));

TEST(SCUtilRun, PassesTheArgumentsAndCleansTheOutput) {
    testing::FakeToolRunner tool;
    tool.listOutput = "x\xFFy";
    EXPECT_EQ(SCUtil::run(tool, {"--nc", "list"}).output, "x" + fffd + "y");
    EXPECT_EQ(tool.calls.back(), (std::vector<std::string>{"--nc", "list"}));
}

TEST(SCUtilRun, AFailedRunKeepsItsReasonAndNoOutput) {
    testing::FakeToolRunner tool;
    // Output is set along with the failure, so the empty result can only come from the failure.
    tool.listOutput = "half a list";
    tool.failure = "the tool was killed by signal 9";
    const ToolRun run = SCUtil::run(tool, {"--nc", "list"});
    EXPECT_EQ(run.output, "");
    EXPECT_EQ(run.failure, "the tool was killed by signal 9");
}

TEST(VPNStatusWords, RoundTripExactlyAndNothingElseMatches) {
    for (const auto status : {VPNStatus::connected, VPNStatus::connecting, VPNStatus::disconnecting,
                              VPNStatus::disconnected, VPNStatus::invalid}) {
        EXPECT_EQ(vpnStatusFromToolWord(toolWord(status)), status);
    }
    EXPECT_EQ(toolWord(VPNStatus::disconnecting), "Disconnecting");
    for (const char* word : {"connected", "Connected ", "", "CONNECTED"}) {
        EXPECT_EQ(vpnStatusFromToolWord(word), std::nullopt) << word;
    }
}

}  // namespace
}  // namespace keelbar
