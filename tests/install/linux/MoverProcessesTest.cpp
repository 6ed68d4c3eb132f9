/*
 * Forks the test program to act as the other instance, checks that the child is listed while the
 * caller is not, and ends it with SIGTERM.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>

#include "install/linux/MoverProcesses.h"

namespace keelbar {
namespace {

TEST(MoverProcesses, KnowOurArguments) {
    const auto arguments = MoverProcesses::arguments();
    ASSERT_FALSE(arguments.empty());
    EXPECT_TRUE(arguments.front().ends_with("install_linux_test")) << arguments.front();
}

TEST(MoverProcesses, FindAnotherInstanceOfOurExecutableAndAskItToQuit) {
    int gate[2];
    ASSERT_EQ(::pipe(gate), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The other instance: the same executable, waiting until it is told to end.
        ::close(gate[1]);
        char byte;
        // Nothing is ever written to the pipe, so the child blocks here while the parent holds the
        // write end. An interrupted read returns -1 and is tried again; a closed pipe returns 0
        // and lets the child leave.
        while (::read(gate[0], &byte, 1) < 0) {
        }
        ::_exit(0);
    }
    ::close(gate[0]);

    const auto others = MoverProcesses::otherInstances();
    EXPECT_NE(std::find(others.begin(), others.end(), child), others.end());
    EXPECT_EQ(std::find(others.begin(), others.end(), ::getpid()), others.end());

    MoverProcesses::askToQuit(child);
    int status = 0;
    // The write end must stay open until the child is reaped, or it could exit normally and not
    // count as signalled.
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ::close(gate[1]);
    EXPECT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(WTERMSIG(status), SIGTERM);
}

}  // namespace
}  // namespace keelbar
