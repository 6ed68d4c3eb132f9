/*
 * Runs real programs and compares the answer: the exit code, the number of the signal that ended
 * the tool, or -1 when it couldn't be started.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include "install/posix/MoverTools.h"

namespace keelbar {
namespace {

TEST(MoverTools, GiveTheToolsStatusOrMinusOneWhenItCannotStart) {
    struct Case {
        const char* path;
        std::vector<std::string> arguments;
        int status;
    };
    // The quoting case compares $1 inside the shell, so it gives 0 only if the quotes, space and
    // dollar sign arrive unchanged.
    const Case cases[] = {
        {"/bin/true", {}, 0},
        {"/bin/sh", {"-c", "exit 3"}, 3},
        {"/bin/sh", {"-c", "test \"$1\" = \"a 'b\\\" \\$x\"", "sh", "a 'b\" $x"}, 0},
        {"/bin/sh", {"-c", "kill -TERM $$"}, 15},
        {"/no/such/tool", {}, -1},
        {"/etc/hostname", {}, -1},
    };
    for (const auto& c : cases) EXPECT_EQ(MoverTools::run(c.path, c.arguments), c.status) << c.path;
}

TEST(MoverTools, TheDiskImageAndCopyToolsAreMissingHere) {
    for (const char* tool : {"/usr/bin/hdiutil", "/usr/bin/ditto", "/usr/bin/xattr"}) {
        // Where the tool exists the call would really run it.
        if (::access(tool, X_OK) == 0) GTEST_SKIP() << tool << " exists on this host";
        EXPECT_EQ(MoverTools::run(tool, {"detach", "-quiet", "/Volumes/Keelbar"}), -1) << tool;
    }
}

}  // namespace
}  // namespace keelbar
