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

INSTANTIATE_TEST_SUITE_P(
    Paths, ExecQuoting,
    ::testing::Values(QuotingCase{"/usr/bin/keelbar", R"("/usr/bin/keelbar")"},
                      QuotingCase{"/opt/My Apps/keelbar", R"("/opt/My Apps/keelbar")"},
                      QuotingCase{"/tmp/a\"b", R"("/tmp/a\\"b")"},
                      QuotingCase{"/tmp/$HOME`x`", R"("/tmp/\\$HOME\\`x\\`")"},
                      QuotingCase{"/tmp/back\\slash", R"("/tmp/back\\\\slash")"},
                      QuotingCase{"/tmp/100%", R"("/tmp/100%%")"},
                      QuotingCase{"/tmp/line\nbreak", R"("/tmp/line\nbreak")"}));

TEST(DesktopEntry, AutostartEntryStartsTheProgram) {
    const std::string entry = DesktopEntry::autostartEntry("/opt/k b/keelbar");
    EXPECT_EQ(entry.rfind("[Desktop Entry]\n", 0), 0u);
    EXPECT_NE(entry.find("\nType=Application\n"), std::string::npos);
    EXPECT_NE(entry.find("\nExec=\"/opt/k b/keelbar\"\n"), std::string::npos);
    EXPECT_FALSE(DesktopEntry::isHidden(entry));
}

struct HiddenCase {
    const char* text;
    bool hidden;
};

class HiddenEntries : public ::testing::TestWithParam<HiddenCase> {};

TEST_P(HiddenEntries, ReadsOnlyTheMainGroupsHiddenKey) {
    EXPECT_EQ(DesktopEntry::isHidden(GetParam().text), GetParam().hidden) << GetParam().text;
}

INSTANTIATE_TEST_SUITE_P(
    Texts, HiddenEntries,
    ::testing::Values(HiddenCase{"[Desktop Entry]\nHidden=true\n", true},
                      HiddenCase{"[Desktop Entry]\nName=K\nHidden = true\r\n", true},
                      HiddenCase{"[Desktop Entry]\nHidden=false\n", false},
                      HiddenCase{"[Desktop Entry]\n# Hidden=true\n", false},
                      HiddenCase{"[Desktop Entry]\nX-Hidden=true\n", false},
                      HiddenCase{"[Desktop Action quit]\nHidden=true\n", false},
                      HiddenCase{"", false}));

}  // namespace
}  // namespace keelbar
