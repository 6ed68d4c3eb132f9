/*
 * Runs real child processes, mostly small shell scripts, to check how arguments, output, exit
 * status and descriptors pass between this process and a tool. The fixture writes each script into
 * a temporary folder, and the tests hand its path to Subprocess directly or to the runner and
 * starter classes. The last test drives a VPNManager over the same classes many times, then
 * compares the open descriptors and looks for leftover children.
 */
#include "Subprocess.h"

#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include "MonotonicUptimeClock.h"
#include "ProcessToolRunner.h"
#include "SystemClock.h"
#include "TemporaryFolder.h"
#include "ToolConnectionStarter.h"
#include "VPNManager.h"

namespace keelbar {
namespace {

// A temporary folder holding small shell tools written by the tests.
class SubprocessTest : public ::testing::Test {
  protected:
    // The mode is replaced with 0700, because a script without an execute bit cannot be started by
    // its path.
    std::string tool(const std::string& name, const std::string& body) {
        const std::string path = scratch_.write(name, "#!/bin/sh\n" + body + "\n");
        std::filesystem::permissions(path, std::filesystem::perms::owner_all);
        return path;
    }

    TemporaryFolder scratch_;
    // Must stay declared after scratch_, since members are initialised in declaration order and
    // this one reads it.
    std::string folder_ = scratch_.path();
};

// Reading the folder opens a descriptor that shows up in its own listing. Its number is fetched
// before closedir, which invalidates the stream, and then removed from the result.
std::set<int> openDescriptors() {
    std::set<int> fds;
    DIR* dir = opendir("/proc/self/fd");
    while (dirent* entry = readdir(dir)) {
        if (entry->d_name[0] != '.') fds.insert(std::stoi(entry->d_name));
    }
    const int own = dirfd(dir);
    closedir(dir);
    fds.erase(own);
    return fds;
}

TEST_F(SubprocessTest, PassesExactlyTheArguments) {
    // The brackets make argument boundaries visible: "a b" stays one argument, an empty one shows
    // as [], and $(x) and * arrive unexpanded.
    const auto echo = tool("echo", "for a in \"$@\"; do printf '[%s]' \"$a\"; done");
    ProcessToolRunner runner(echo);
    EXPECT_EQ(runner.run({"--nc", "status", "a b", "", "$(x)", "*"}),
              "[--nc][status][a b][][$(x)][*]");
}

TEST_F(SubprocessTest, DiscardsStandardErrorAndIgnoresTheExitStatus) {
    // $$ is the script's own process id, so readlink reports where the script's standard error
    // points.
    const auto noisy = tool("noisy", "echo out; echo err >&2; readlink /proc/$$/fd/2; exit 3");
    const auto result = Subprocess::run(noisy, {}, true);
    EXPECT_TRUE(result.started);
    EXPECT_EQ(result.exitStatus, 3);
    EXPECT_EQ(result.output, "out\n/dev/null\n");
    EXPECT_EQ(ProcessToolRunner(noisy).run({}), "out\n/dev/null\n");
}

TEST_F(SubprocessTest, AMissingToolGivesEmptyOutput) {
    const auto result = Subprocess::run(folder_ + "/missing", {"--nc", "list"}, true);
    EXPECT_FALSE(result.started);
    EXPECT_EQ(ProcessToolRunner(folder_ + "/missing").run({"--nc", "list"}), "");
    // This file exists but has no execute bit. An output of "hi" would mean that it had been
    // handed to a shell.
    const auto notExecutable = folder_ + "/plain";
    std::ofstream(notExecutable) << "echo hi\n";
    EXPECT_EQ(ProcessToolRunner(notExecutable).run({}), "");
}

TEST_F(SubprocessTest, StartIsAcceptedOnlyWithExitStatusZero) {
    // The comparison is the script's last command, so its result becomes the exit status: 0 for
    // ID, 1 for OTHER.
    const auto accepts = tool("accepts", "[ \"$1 $2 $3\" = '--nc start ID' ]");
    const auto refuses = tool("refuses", "exit 1");
    EXPECT_TRUE(ToolConnectionStarter(accepts).start("ID"));
    EXPECT_FALSE(ToolConnectionStarter(accepts).start("OTHER"));
    EXPECT_FALSE(ToolConnectionStarter(refuses).start("ID"));
    EXPECT_FALSE(ToolConnectionStarter(folder_ + "/missing").start("ID"));
}

TEST_F(SubprocessTest, OutputIsKeptWhateverTheToolDoes) {
    struct Case {
        const char* what;
        std::string body;
        std::string expected;
    };
    // The expected bytes in the second case need the explicit length 5, since a plain C string
    // would end at the NUL after "a". In the third case the reader sees end of file while the
    // script still sleeps, so end of output does not mean that the tool has exited.
    const Case cases[] = {
        {"killed half-way", "printf 'first\\n'; kill -9 $$; echo never", "first\n"},
        {"NUL and invalid bytes pass unchanged", "printf 'a\\000b\\377c'",
         std::string("a\0b\377c", 5)},
        {"closes its output early and keeps running", "printf early; exec >&-; sleep 0.3", "early"},
        {"killed by a signal", "printf x; kill -TERM $$", "x"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ProcessToolRunner(tool("t", c.body)).run({}), c.expected) << c.what;
    }
}

TEST_F(SubprocessTest, ReadsFiftyMegabytes) {
    // This is far more than a pipe holds, so the tool blocks unless its output is read while it
    // runs; waiting for its exit first would hang.
    const auto big = tool("big", "head -c 50000000 /dev/zero");
    EXPECT_EQ(ProcessToolRunner(big).run({}).size(), 50'000'000u);
}

TEST_F(SubprocessTest, TheToolInheritsNoDescriptorOfOurs) {
    // The child lists its descriptors; besides 0, 1 and 2 it may only see those this
    // process holds without close-on-exec (none of them are the runner's).
    std::set<int> inheritable{0, 1, 2};
    for (const int fd : openDescriptors()) {
        if (!(fcntl(fd, F_GETFD) & FD_CLOEXEC)) inheritable.insert(fd);
    }
    // Each line of `ls -l` reads "… FD -> TARGET"; the folder ls itself lists is its own.
    const auto lister = tool("lister", "exec ls -l /proc/self/fd");
    const std::string listed = ProcessToolRunner(lister).run({});
    std::set<int> seen;
    std::size_t start = 0;
    for (std::size_t end; (end = listed.find('\n', start)) != std::string::npos; start = end + 1) {
        const std::string line = listed.substr(start, end - start);
        const std::size_t arrow = line.find(" -> ");
        // Skips lines without an arrow, such as the "total 0" heading, and the descriptor ls
        // opened for the listing, whose target ends in /fd.
        if (arrow == std::string::npos || line.find("/fd", arrow) != std::string::npos) continue;
        // The search runs backwards from just before the arrow to the space in front of the
        // number. A line ending in "12:00 1 -> pipe:[5]" leaves "1 -> pipe:[5]", from which stoi
        // takes 1.
        seen.insert(std::stoi(line.substr(line.rfind(' ', arrow - 1) + 1)));
    }
    // Without this, a listing that failed to parse would leave the set empty and the loop below
    // would pass unnoticed.
    EXPECT_TRUE(seen.count(1));
    for (const int fd : seen) EXPECT_TRUE(inheritable.count(fd)) << "descriptor " << fd;
}

TEST_F(SubprocessTest, TenThousandRefreshesLeakNoDescriptorAndNoChild) {
    const auto before = openDescriptors();
    ProcessToolRunner runner("/bin/echo");
    ToolConnectionStarter starter("/bin/true");
    MonotonicUptimeClock uptime;
    SystemClock clock;
    VPNManager manager({runner, starter, uptime, clock});
    for (int i = 0; i < 10'000; ++i) manager.refresh();
    EXPECT_EQ(openDescriptors(), before);
    // With -1 and WNOHANG, a zombie would give its process id and a running child 0. A result of
    // -1 with ECHILD means that no child of either kind remains.
    EXPECT_EQ(waitpid(-1, nullptr, WNOHANG), -1);
    EXPECT_EQ(errno, ECHILD);
}

}  // namespace
}  // namespace keelbar
