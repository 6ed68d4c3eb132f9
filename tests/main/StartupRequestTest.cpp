/*
 * Checks how the command line's words become a Startup: the tray, a command with its names, help,
 * version, or a usage error. Four tables feed one parameterised test that compares whole results.
 * The first word steers the reading: help and version ignore what follows, a command reads the
 * rest as its own words, and anything else is read as options of the tray.
 */
#include "main/StartupRequest.h"

#include <gtest/gtest.h>

namespace keelbar {
namespace {

using Kind = UsageError::Kind;
using Words = std::vector<std::string_view>;
using Names = std::vector<std::string>;

struct StartupCase {
    // The words after the program's own name, so an empty list is a plain start.
    Words arguments;
    Startup expected;
};

// The word keeps its dashes, as typed; the error part stays at its default.
Startup command(std::string word, Names names = {}) {
    return {StartupRequest::command, std::move(word), std::move(names), {}};
}

// The word and the names stay empty: for "--connect Office --bogus" the expected result holds the
// error alone, with no trace of the command or name read before it.
Startup refused(Kind kind, std::string argument) {
    return {StartupRequest::usageError, {}, {}, {kind, std::move(argument)}};
}

// A default Startup stands for the tray, which is also why the rows with the tray's options expect
// nothing about their values.
const Startup tray{};
const Startup help{StartupRequest::help, {}, {}, {}};
const Startup version{StartupRequest::version, {}, {}, {}};

// The brackets show where each word begins and ends, so an empty word stays visible: "--connect"
// with "" prints as [--connect][].
std::string shown(const Words& words) {
    std::string text;
    for (const auto word : words) text += "[" + std::string(word) + "]";
    return text.empty() ? "(none)" : text;
}

class Startups : public ::testing::TestWithParam<StartupCase> {};

TEST_P(Startups, ComeFromTheArgumentsExactly) {
    EXPECT_EQ(startup(GetParam().arguments), GetParam().expected) << shown(GetParam().arguments);
}

INSTANTIATE_TEST_SUITE_P(Requests, Startups,
                         ::testing::Values(StartupCase{{}, tray},
                                           StartupCase{{"--list"}, command("--list")},
                                           StartupCase{{"--toggle"}, command("--toggle")},
                                           StartupCase{{"--help"}, help}, StartupCase{{"-h"}, help},
                                           StartupCase{{"--version"}, version},
                                           StartupCase{{"-V"}, version},
                                           // The first of them wins, whatever follows.
                                           StartupCase{{"--help", "extra", "--bogus"}, help},
                                           StartupCase{{"-V", "--list"}, version}));

// Each word is a name of its own; joining "Office" and "VPN" is not done at this stage. The first
// "--" is dropped and ends the options: "--toggle Home -- --lab --" leaves Home, --lab and the
// second "--". Only a dash at the start of a word matters, so "Office -x" is a name.
INSTANTIATE_TEST_SUITE_P(
    NameWords, Startups,
    ::testing::Values(
        StartupCase{{"--connect", "Office", "VPN"}, command("--connect", {"Office", "VPN"})},
        StartupCase{{"--disconnect", "Office-VPN", "a-b"},
                    command("--disconnect", {"Office-VPN", "a-b"})},
        // After "--" every word is a name, "--" again and options too.
        StartupCase{{"--connect", "--", "-odd-name"}, command("--connect", {"-odd-name"})},
        StartupCase{{"--toggle", "Home", "--", "--lab", "--"},
                    command("--toggle", {"Home", "--lab", "--"})},
        // "-" alone is a word, as everywhere.
        StartupCase{{"--connect", "-"}, command("--connect", {"-"})},
        StartupCase{{"--connect", "Office -x"}, command("--connect", {"Office -x"})},
        StartupCase{{"--connect", ""}, command("--connect", {""})},
        // The listings keep ignoring their words, the program's own options included.
        StartupCase{{"--list", "whatever", "--connect", "-h"}, command("--list")},
        StartupCase{{"--list-json", "x", "--", "--bogus"}, command("--list-json")}));

// An option that needs a value takes the next word whatever it looks like: "-x" is the value of
// -session here, not an unknown option.
INSTANTIATE_TEST_SUITE_P(
    TheTraysOwnOptions, Startups,
    ::testing::Values(StartupCase{{"--eject-disk-image", "/Volumes/Keelbar"}, tray},
                      StartupCase{{"-platform", "offscreen", "-session", "-x"}, tray},
                      StartupCase{{"--"}, tray}));

// Options match exactly, in case and without "=value". One the program knows but finds after the
// first word is misplaced; others are unknown, and so is -platform after a command. A listing
// overlooks known options and plain words, yet still refuses an unknown option such as --json
// before a "--". Where the tray is being started, a word that is no option is an extra operand,
// and after "--" even --list is one.
INSTANTIATE_TEST_SUITE_P(
    UsageErrors, Startups,
    ::testing::Values(
        StartupCase{{"--bogus"}, refused(Kind::unknownOption, "--bogus")},
        StartupCase{{"-x"}, refused(Kind::unknownOption, "-x")},
        StartupCase{{"--Connect", "Office"}, refused(Kind::unknownOption, "--Connect")},
        StartupCase{{"--HELP"}, refused(Kind::unknownOption, "--HELP")},
        StartupCase{{"-v"}, refused(Kind::unknownOption, "-v")},
        StartupCase{{"--help=all"}, refused(Kind::unknownOption, "--help=all")},
        StartupCase{{"--connect=Office"}, refused(Kind::unknownOption, "--connect=Office")},
        StartupCase{{"--connect", "Office", "--bogus"}, refused(Kind::unknownOption, "--bogus")},
        StartupCase{{"--list", "--json"}, refused(Kind::unknownOption, "--json")},
        StartupCase{{"--connect", "-platform", "x"}, refused(Kind::unknownOption, "-platform")},
        StartupCase{{"--connect", "Office", "--disconnect", "Home"},
                    refused(Kind::misplacedOption, "--disconnect")},
        StartupCase{{"--toggle", "--help"}, refused(Kind::misplacedOption, "--help")},
        StartupCase{{"-platform", "offscreen", "--list"}, refused(Kind::misplacedOption, "--list")},
        StartupCase{{"-platform"}, refused(Kind::missingValue, "-platform")},
        StartupCase{{"-session", "1", "--eject-disk-image"},
                    refused(Kind::missingValue, "--eject-disk-image")},
        StartupCase{{"list"}, refused(Kind::extraOperand, "list")},
        StartupCase{{"help"}, refused(Kind::extraOperand, "help")},
        StartupCase{{""}, refused(Kind::extraOperand, "")},
        StartupCase{{"-"}, refused(Kind::extraOperand, "-")},
        StartupCase{{"--", "--list"}, refused(Kind::extraOperand, "--list")},
        StartupCase{{"-platform", "offscreen", "Office"}, refused(Kind::extraOperand, "Office")}));

}  // namespace
}  // namespace keelbar
