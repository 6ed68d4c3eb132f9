/*
 * Checks that copying starts the clipboard program with the text as a single argument, as recorded
 * by a fake launcher.
 */
#include "menubar/core/ProgramClipboard.h"

#include <gtest/gtest.h>

#include "tests/support/FakeMenuBarPlatform.h"

namespace keelbar {
namespace {

TEST(ProgramClipboard, HandsTheTextOverAsOneArgumentAfterTheOptions) {
    testing::FakeProgramLauncher programs;
    ProgramClipboard clipboard(programs, "wl-copy");
    clipboard.copy("10.8.0.2");
    // Text that looks like options must come after the -- or wl-copy would parse it.
    clipboard.copy("-n --trim-newline");
    EXPECT_EQ(programs.started,
              (std::vector<ProgramInvocation>{{"wl-copy", {"--", "10.8.0.2"}},
                                              {"wl-copy", {"--", "-n --trim-newline"}}}));
}

}  // namespace
}  // namespace keelbar
