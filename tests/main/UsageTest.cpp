/*
 * Checks the texts the program prints about itself: help, version and the message for a wrong
 * command line. The build's identity is passed in as plain values, so a test can play a build with
 * other back ends or with a home page; one test asks for the real build's version text instead.
 * Most texts are compared in untranslated English, and a fake catalogue covers the translated
 * line.
 */
#include "main/Usage.h"

#include <gtest/gtest.h>

#include "tests/support/CaseNames.h"
#include "tests/support/FakeTranslator.h"

namespace keelbar {
namespace {

using Offer = ProgramIdentity::BackendOffer;

const Untranslated english;

// A plain search, not a pattern: the spaces and line ends in the wanted part count.
bool holds(const std::string& text, std::string_view part) {
    return text.find(part) != std::string::npos;
}

struct HelpCase {
    const char* what;
    // In the rows the first flag is for NetworkManager and the second is `standin`.
    Offer backends;
    // The environment's lines for the back ends, all of them and in order.
    std::string backendLines;
};

class HelpForABuild : public ::testing::TestWithParam<HelpCase> {};

// Cuts out what stands between the heading and the XDG_CONFIG_HOME line and compares all of it, so
// a line too many fails just as a missing one does.
TEST_P(HelpForABuild, NamesOnlyTheBackEndsItInstalls) {
    const std::string text = Usage::helpText({GetParam().backends, {}}, english);
    const std::string environment = "Environment:\n";
    const auto start = text.find(environment);
    const auto end = text.find("  XDG_CONFIG_HOME");
    // Both marks must be found before going on, since the arithmetic below would otherwise run on
    // npos.
    ASSERT_NE(start, std::string::npos);
    ASSERT_NE(end, std::string::npos);
    // The heading is 13 characters long with its line end. With no back end to describe, the end
    // mark follows it directly, the length comes to 0 and the empty text of the last row matches.
    EXPECT_EQ(text.substr(start + environment.size(), end - start - environment.size()),
              GetParam().backendLines);
    // Searches the whole help, so the demo cannot be mentioned in another section either.
    EXPECT_EQ(holds(text, "demo"), GetParam().backends.standin);
}

INSTANTIATE_TEST_SUITE_P(
    Builds, HelpForABuild,
    ::testing::Values(
        HelpCase{"NetworkManager, no stand-in: the Debian package",
                 {true, false},
                 "  DBUS_SYSTEM_BUS_ADDRESS  the system bus on which NetworkManager is found\n"},
        HelpCase{"NetworkManager and the stand-in",
                 {true, true},
                 "  KEELBAR_BACKEND          where the VPNs come from: networkmanager, tool or "
                 "demo\n"
                 "  KEELBAR_SCUTIL           the network tool that KEELBAR_BACKEND=tool runs\n"
                 "                           (an absolute path)\n"
                 "  DBUS_SYSTEM_BUS_ADDRESS  the system bus on which NetworkManager is found\n"},
        HelpCase{"the stand-in alone",
                 {false, true},
                 "  KEELBAR_BACKEND          where the VPNs come from: tool or demo\n"
                 "  KEELBAR_SCUTIL           the network tool that KEELBAR_BACKEND=tool runs\n"
                 "                           (an absolute path)\n"},
        HelpCase{"a tool of the build's own, which nothing overrides", {false, false}, ""}),
    testing::NamedByWhat());

TEST(Help, ListsEveryFormAndTheStatusOfAUsageError) {
    const std::string text = Usage::helpText({{true, false}, {}}, english);
    // Some parts stop at the column gap and leave the description open; those with a line end fix
    // the line up to its last character.
    for (const char* line :
         {"       keelbar --list-json           ",
          "       keelbar -h | --help           print this help\n",
          "       keelbar -V | --version        ", "  2  the words name no single VPN",
          "     or the command line is wrong: an unknown option, say\n",
          "  3  the back end cannot be reached, also for a list:", "keelbar --connect -- -lab\n"}) {
        EXPECT_TRUE(holds(text, line)) << line;
    }
    EXPECT_FALSE(holds(text, "always")) << "a list also fails when the back end is unreachable";
    // No home page is given here, so this must be the very last line.
    EXPECT_TRUE(text.ends_with("See keelbar(1) for more.\n"));
}

TEST(Help, EndsWithTheHomePageWhenTheBuildNamesOne) {
    testing::FakeTranslator german;
    // The catalogue is keyed by the message with its %1 still in place, so the lookup has to come
    // before the address is filled in. It holds no other entry, and the line before stays English.
    german.catalogue = {{"Home page: %1", "Webseite: %1"}};
    const std::string text = Usage::helpText({{true, false}, "https://keelbar.app"}, german);
    EXPECT_TRUE(text.ends_with("See keelbar(1) for more.\nWebseite: https://keelbar.app\n"));
}

TEST(Version, NamesTheCopyrightAndTheLicence) {
    EXPECT_EQ(
        Usage::versionText({"1.2.3", "Copyright (c) 2026 The Keelbar developers", "MIT"}, english),
        "keelbar 1.2.3\n"
        "Copyright (c) 2026 The Keelbar developers\n"
        "License: MIT\n"
        "This is free software: you are free to change and redistribute it.\n"
        "There is NO WARRANTY, to the extent permitted by law.\n");
}

// Uses the overload that takes no identity and compares it with ProgramIdentity itself, so a new
// version number needs no change here. Only the first three lines are checked; the given values
// above cover the rest.
TEST(Version, OfThisBuildComesFromItsIdentity) {
    const std::string text = Usage::versionText(english);
    EXPECT_TRUE(text.starts_with("keelbar " + std::string(ProgramIdentity::version()) + "\n" +
                                 std::string(ProgramIdentity::copyright()) +
                                 "\nLicense: " + std::string(ProgramIdentity::licence()) + "\n"))
        << text;
}

struct ErrorCase {
    UsageError error;
    // Without its line end; the test adds that and the hint, which is the same for every kind.
    std::string firstLine;
};

class UsageErrors : public ::testing::TestWithParam<ErrorCase> {};

TEST_P(UsageErrors, SayWhatIsWrongAndWhereToLook) {
    EXPECT_EQ(Usage::usageErrorText(GetParam().error, english),
              GetParam().firstLine + "\nTry 'keelbar --help'.\n");
}

// Each kind has its own wording around the quoted argument. The last two rows are about the
// argument itself: in "-%1" the filled-in value is not searched for places again, and the ESC and
// line end come out as the visible texts \x1b and \n.
INSTANTIATE_TEST_SUITE_P(
    Kinds, UsageErrors,
    ::testing::Values(
        ErrorCase{{UsageError::Kind::unknownOption, "--bogus"},
                  "keelbar: unknown option '--bogus'"},
        ErrorCase{{UsageError::Kind::misplacedOption, "--disconnect"},
                  "keelbar: '--disconnect' must be the first argument"},
        ErrorCase{{UsageError::Kind::missingValue, "-platform"},
                  "keelbar: option '-platform' requires an argument"},
        ErrorCase{{UsageError::Kind::extraOperand, "list"}, "keelbar: extra operand 'list'"},
        // A value's own %1 stays as it is.
        ErrorCase{{UsageError::Kind::unknownOption, "-%1"}, "keelbar: unknown option '-%1'"},
        // What the shell passed reaches the terminal as text, never as a control.
        ErrorCase{{UsageError::Kind::unknownOption, "--x\x1b[2J\n"},
                  "keelbar: unknown option '--x\\x1b[2J\\n'"}));

}  // namespace
}  // namespace keelbar
