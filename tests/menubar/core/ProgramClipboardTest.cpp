/*
 * Checks that copying starts a program with the text as an argument, and that a failure comes back
 * as a message while success comes back as nullopt. A fake launcher records what was started and
 * can be told to refuse.
 */
#include "menubar/core/ProgramClipboard.h"

#include <gtest/gtest.h>

#include "tests/support/FakeMenuBarPlatform.h"

namespace keelbar {
namespace {

const Untranslated english;

TEST(ProgramClipboard, HandsTheTextOverAsOneArgumentAfterTheOptions) {
    testing::FakeProgramLauncher programs;
    ProgramClipboard clipboard(programs, "wl-copy", english);
    EXPECT_EQ(clipboard.copy("10.8.0.2"), std::nullopt);
    // Text that looks like options must stay behind the "--", and in one piece despite its space.
    EXPECT_EQ(clipboard.copy("-n --trim-newline"), std::nullopt);
    EXPECT_EQ(programs.started,
              (std::vector<ProgramInvocation>{{"wl-copy", {"--", "10.8.0.2"}},
                                              {"wl-copy", {"--", "-n --trim-newline"}}}));
}

TEST(ProgramClipboard, SaysWhatIsMissingRatherThanCopyingNothing) {
    testing::FakeProgramLauncher programs;
    programs.starts = false;
    ProgramClipboard failing(programs, "wl-copy", english);
    EXPECT_EQ(failing.copy("10.8.0.2"), "Copying needs wl-copy, which could not be started.");
    MissingProgramClipboard missing("wl-copy", english);
    EXPECT_EQ(missing.copy("10.8.0.2"), "Copying needs wl-copy, which is not installed.");
}

}  // namespace
}  // namespace keelbar
