/*
 * Checks how desktop entries are written and read: a path quoted for Exec, a plain string value
 * escaped, a whole autostart entry put together, and an entry recognised as switched off. Tables
 * try the quoting, the escaping and the reading by themselves, while the autostart tests look for
 * whole lines in the finished text. An entry just written must also read as not disabled, which
 * ties writing and reading together.
 */
#include "menubar/linux/DesktopEntry.h"

#include <gtest/gtest.h>

namespace keelbar {
namespace {

struct QuotingCase {
    const char* path;
    const char* value;
};

class ExecQuoting : public ::testing::TestWithParam<QuotingCase> {};

TEST_P(ExecQuoting, QuotesThePathAsOneArgument) {
    EXPECT_EQ(DesktopEntry::execArgument(GetParam().path), GetParam().value);
}

// Two layers of escaping add up here. Quoting turns a"b into a\"b, and the escaping of string
// values then doubles the backslash, giving a\\"b; a single backslash thus ends up as four. A
// percent sign is doubled because it would otherwise start a field code, and a line break, which
// only the second layer touches, becomes \n.
INSTANTIATE_TEST_SUITE_P(
    Paths, ExecQuoting,
    ::testing::Values(QuotingCase{"/usr/bin/keelbar", R"("/usr/bin/keelbar")"},
                      QuotingCase{"/opt/My Apps/keelbar", R"("/opt/My Apps/keelbar")"},
                      QuotingCase{"/tmp/a\"b", R"("/tmp/a\\"b")"},
                      QuotingCase{"/tmp/$HOME`x`", R"("/tmp/\\$HOME\\`x\\`")"},
                      QuotingCase{"/tmp/back\\slash", R"("/tmp/back\\\\slash")"},
                      QuotingCase{"/tmp/100%", R"("/tmp/100%%")"},
                      QuotingCase{"/tmp/line\nbreak", R"("/tmp/line\nbreak")"}));

TEST(DesktopEntry, AutostartEntryStartsTheProgramByItsPath) {
    const std::string entry =
        DesktopEntry::autostartEntry({"/opt/k b/keelbar", false, false}, "app.keelbar.keelbar");
    // Searching backwards from position 0 can match only at the very start, so this tests for a
    // prefix.
    EXPECT_EQ(entry.rfind("[Desktop Entry]\n", 0), 0u);
    // The line breaks on both sides make this match a whole line; without the first one, a search
    // for Exec= would also be met by TryExec=.
    EXPECT_NE(entry.find("\nType=Application\n"), std::string::npos);
    EXPECT_NE(entry.find("\nExec=\"/opt/k b/keelbar\"\n"), std::string::npos);
    // TryExec holds a path as it is, not as a command line.
    EXPECT_NE(entry.find("\nTryExec=/opt/k b/keelbar\n"), std::string::npos);
    EXPECT_NE(entry.find("\nIcon=app.keelbar.keelbar\n"), std::string::npos);
    // Leaving out the first letter matches the word with a capital or without.
    EXPECT_EQ(entry.find("evelopment"), std::string::npos);
    EXPECT_FALSE(DesktopEntry::isDisabled(entry));
}

TEST(DesktopEntry, AutostartEntryByNameAndFromTheBuildTree) {
    // After the program come two flags: found by its name, and run from the build tree. A name is
    // written bare in Exec, where a path gets quotes.
    const std::string byName =
        DesktopEntry::autostartEntry({"keelbar", true, false}, "app.keelbar.keelbar");
    EXPECT_NE(byName.find("\nExec=keelbar\n"), std::string::npos);
    EXPECT_NE(byName.find("\nTryExec=keelbar\n"), std::string::npos);

    const std::string development = DesktopEntry::autostartEntry(
        {"/home/u/src/keelbar/build/bin/keelbar", false, true}, "app.keelbar.keelbar");
    EXPECT_NE(development.find("\nComment=Development build of Keelbar"), std::string::npos);
    EXPECT_NE(development.find("\nExec=\"/home/u/src/keelbar/build/bin/keelbar\"\n"),
              std::string::npos);
}

struct StringValueCase {
    const char* text;
    const char* value;
};

class StringValues : public ::testing::TestWithParam<StringValueCase> {};

TEST_P(StringValues, EscapeWhatAReaderWouldTakeAway) {
    EXPECT_EQ(DesktopEntry::stringValue(GetParam().text), GetParam().value);
}

// A leading space becomes \s because a reader drops the blanks around a value. Spaces inside a
// value stay, as in the TryExec line for "/opt/k b/keelbar" above.
INSTANTIATE_TEST_SUITE_P(Texts, StringValues,
                         ::testing::Values(StringValueCase{"/usr/bin/keelbar", "/usr/bin/keelbar"},
                                           StringValueCase{"/tmp/back\\slash",
                                                           R"(/tmp/back\\slash)"},
                                           StringValueCase{"/tmp/tab\there", R"(/tmp/tab\there)"},
                                           StringValueCase{" leading", R"(\sleading)"},
                                           StringValueCase{"a\nb\rc", R"(a\nb\rc)"}));

struct DisabledCase {
    const char* text;
    bool disabled;
};

class DisabledEntries : public ::testing::TestWithParam<DisabledCase> {};

TEST_P(DisabledEntries, ReadOnlyTheMainGroupsKeys) {
    EXPECT_EQ(DesktopEntry::isDisabled(GetParam().text), GetParam().disabled) << GetParam().text;
}

// Either key is enough to switch an entry off, so Hidden=true wins over an enabled key set to
// true. Blanks around the equals sign and a carriage return at the end do not matter. Empty text
// is not disabled, so this answer does not tell whether an entry exists.
INSTANTIATE_TEST_SUITE_P(
    Texts, DisabledEntries,
    ::testing::Values(
        DisabledCase{"[Desktop Entry]\nHidden=true\n", true},
        DisabledCase{"[Desktop Entry]\nName=K\nHidden = true\r\n", true},
        DisabledCase{"[Desktop Entry]\nHidden=false\n", false},
        DisabledCase{"[Desktop Entry]\n# Hidden=true\n", false},
        DisabledCase{"[Desktop Entry]\nX-Hidden=true\n", false},
        DisabledCase{"[Desktop Action quit]\nHidden=true\n", false}, DisabledCase{"", false},
        DisabledCase{"[Desktop Entry]\nX-GNOME-Autostart-enabled=false\n", true},
        DisabledCase{"[Desktop Entry]\nX-GNOME-Autostart-enabled = false\n", true},
        DisabledCase{"[Desktop Entry]\nX-GNOME-Autostart-enabled=true\n", false},
        DisabledCase{"[Desktop Entry]\nX-GNOME-Autostart-enabled=true\nHidden=true\n", true},
        DisabledCase{"[Desktop Entry]\nExec=k\n[Other]\nX-GNOME-Autostart-enabled=false\n",
                     false}));

}  // namespace
}  // namespace keelbar
