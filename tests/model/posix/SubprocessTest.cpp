/*
 * Runs small shell scripts through Subprocess and the classes built on it, and compares the
 * output, exit status, last error line and failure text that come back. Where the processes
 * matter, a script writes their ids to a file named by its first argument, and the test then looks
 * whether they ended or were left running. The suite first makes this process the adopter of
 * orphans, without which it could not reap them. Tests clean up what they start, because the last
 * one expects this process to have no child at all.
 */
#include "model/posix/Subprocess.h"

#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "model/ToolBackend.h"
#include "model/VPNManager.h"
#include "model/posix/ProcessToolRunner.h"
#include "model/posix/SystemClock.h"
#include "model/posix/ToolConnectionStarter.h"
#include "tests/support/TemporaryFolder.h"

namespace keelbar {
namespace {

// Passed to the runs that word a failure, so that the expected messages below can be written out
// in English.
const Untranslated english;

using namespace std::chrono_literals;

// Short bounds for the tools that misbehave on purpose.
const Subprocess::Limits shortLimits{300ms, std::size_t{1} << 20};

// A temporary folder holding small shell tools written by the tests. This process adopts the
// orphans of the tools it runs, so that it can reap those that were killed and see them gone.
class SubprocessTest : public ::testing::Test {
  protected:
    // An orphan goes to its nearest subreaper among its ancestors instead of to init. A fork does
    // not inherit the setting, so when a forked runner dies its tools still come to this process.
    static void SetUpTestSuite() { prctl(PR_SET_CHILD_SUBREAPER, 1); }

    // Writes the body as a /bin/sh script and returns its path. Loops over cases reuse one name,
    // so each round replaces the script of the round before.
    std::string tool(const std::string& name, const std::string& body) {
        const std::string path = scratch_.write(name, "#!/bin/sh\n" + body + "\n");
        // Without the execute permission the script could not be started at all and would fail
        // with `Permission denied`.
        std::filesystem::permissions(path, std::filesystem::perms::owner_all);
        return path;
    }

    // Declared before the two paths, whose initialisers need the folder: members are initialised
    // in the order of declaration.
    TemporaryFolder scratch_;
    std::string folder_ = scratch_.path();
    // Where the tools write the ids of their processes ($$, $!), named to them as $1.
    std::string pidFile_ = folder_ + "/pids";
};

// Reads numbers parted by white space and stops at the first thing that is not one. A missing file
// gives an empty list, so callers check the count or that there is something in it.
std::vector<pid_t> pidsIn(const std::string& path) {
    std::ifstream in(path);
    return {std::istream_iterator<pid_t>(in), std::istream_iterator<pid_t>()};
}

// Whether the process ends within a few seconds, reaped when it was left to this process.
// One still running then is killed, so that no test leaves it behind.
bool ends(pid_t pid) {
    // 500 attempts 10 ms apart make about five seconds.
    for (int attempt = 0; attempt < 500; ++attempt) {
        // Zeroed because waitid with WNOHANG also returns 0 when the child has not ended yet;
        // si_pid then stays 0 and does not match.
        siginfo_t info{};
        const bool reaped = waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG) == 0 &&
                            info.si_pid == pid;
        // Signal 0 sends nothing and only asks whether the process exists. ESRCH covers a process
        // that another parent has already reaped. A dead but unreaped child still exists for kill,
        // which is why waitid is tried first.
        if (reaped || (kill(pid, 0) != 0 && errno == ESRCH)) return true;
        std::this_thread::sleep_for(10ms);
    }
    kill(pid, SIGKILL);
    // Blocks until the killed process is reaped if it is a child of this one, and returns at once
    // with an error if it is not.
    waitpid(pid, nullptr, 0);
    return false;
}

// Waits a few seconds at most for the tool to have written its line to the file.
bool lineWritten(const std::string& path) {
    for (int attempt = 0; attempt < 500; ++attempt) {
        // Opened afresh at each attempt, since the tool may not have made the file yet.
        std::ifstream in(path);
        const std::string text{std::istreambuf_iterator<char>(in), {}};
        // The line break comes last, so once it is there the ids before it are complete; without
        // this check half a number could be read.
        if (!text.empty() && text.back() == '\n') return true;
        std::this_thread::sleep_for(10ms);
    }
    return false;
}

std::set<int> openDescriptors() {
    std::set<int> fds;
    DIR* dir = opendir("/proc/self/fd");
    while (dirent* entry = readdir(dir)) {
        // Leaves out `.` and `..`, which stoi could not convert.
        if (entry->d_name[0] != '.') fds.insert(std::stoi(entry->d_name));
    }
    // The listing itself needs a descriptor, which shows up in the set. Its number has to be asked
    // for before closedir and is taken out afterwards, so that two calls can be compared.
    const int own = dirfd(dir);
    closedir(dir);
    fds.erase(own);
    return fds;
}

TEST_F(SubprocessTest, PassesExactlyTheArguments) {
    // The brackets show where each argument begins and ends, so an empty one still prints `[]`.
    // Were a shell to read the arguments on the way, `$(x)` and `*` would be expanded and `a b`
    // split.
    const auto echo = tool("echo", "for a in \"$@\"; do printf '[%s]' \"$a\"; done");
    ProcessToolRunner runner(echo, english);
    EXPECT_EQ(runner.run({"--nc", "status", "a b", "", "$(x)", "*"}).output,
              "[--nc][status][a b][][$(x)][*]");
}

TEST_F(SubprocessTest, KeepsTheLastLineOfStandardErrorBesideTheExitStatus) {
    const auto noisy = tool("noisy", "echo out; echo first >&2; echo ' last words ' >&2; exit 3");
    const auto result = Subprocess::run(noisy, {}, true, english);
    EXPECT_TRUE(result.started);
    EXPECT_EQ(result.exitStatus, 3);
    EXPECT_EQ(result.output, "out\n");
    EXPECT_EQ(result.lastErrorLine, "last words");
    // A status other than 0 is no failure of the run: the tool started, ended by itself and its
    // output counts. The runner reports the status as a complaint instead.
    EXPECT_EQ(result.failure, std::nullopt);
    const ToolRun run = ProcessToolRunner(noisy, english).run({});
    EXPECT_EQ(run.output, "out\n");
    EXPECT_EQ(run.exitStatus, 3);
    EXPECT_EQ(run.failure, std::nullopt);
    // The complaint joins path, status and last error line; `quiet` wrote no such line, so its
    // complaint ends after the status. Status 0 gives none, even though `fine` wrote to standard
    // error.
    EXPECT_EQ(run.complaint, noisy + " exited with status 3: last words");
    EXPECT_EQ(ProcessToolRunner(tool("quiet", "exit 4"), english).run({}).complaint,
              folder_ + "/quiet exited with status 4");
    EXPECT_EQ(ProcessToolRunner(tool("fine", "echo no >&2"), english).run({}).complaint,
              std::nullopt);
}

TEST_F(SubprocessTest, StandardErrorIsReadToItsEndButOnlyItsTailKept) {
    struct Case {
        const char* what;
        std::string body;
        std::string lastLine;
    };
    // Taken from the default limits, which the runs below use. The overlong line has 5000 bytes,
    // so a tail raised above that would need a longer line here.
    const std::size_t tail = Subprocess::Limits{}.errorTail;
    const Case cases[] = {
        {"nothing", "true", ""},
        {"only blank lines", "printf '\\n  \\n\\t\\n' >&2", ""},
        {"no line break at the end", "printf 'one\\ntwo' >&2", "two"},
        // A pipe left unread would fill and stop the tool until its deadline.
        {"fifty megabytes before the last line",
         "head -c 50000000 /dev/zero | tr '\\000' 'x' >&2; echo >&2; echo 'the end' >&2",
         "the end"},
        {"a line longer than the tail", "head -c 5000 /dev/zero | tr '\\000' 'y' >&2",
         std::string(tail, 'y')},
    };
    for (const auto& c : cases) {
        const auto result = Subprocess::run(tool("t", c.body), {}, true, english);
        EXPECT_EQ(result.failure, std::nullopt) << c.what;
        EXPECT_EQ(result.lastErrorLine, c.lastLine) << c.what;
    }
}

TEST_F(SubprocessTest, AProcessLeftHoldingOnlyStandardErrorIsNotWaitedFor) {
    // The sleep gives up standard output but keeps standard error open, so that pipe does not
    // reach its end when the tool exits. A run that waited for it would go past the 300 ms
    // deadline and report a failure.
    const auto leaves = tool("leaves", "sleep 1000 >/dev/null & echo $! >\"$1\"; echo bye >&2");
    const auto result = Subprocess::run(leaves, {pidFile_}, true, english, shortLimits);
    EXPECT_EQ(result.failure, std::nullopt);
    EXPECT_EQ(result.lastErrorLine, "bye");
    const auto pids = pidsIn(pidFile_);
    ASSERT_EQ(pids.size(), 1u);
    // The sleep would go on for 1000 seconds. The tool that started it is gone, so this process
    // has adopted it and can reap it.
    kill(pids[0], SIGKILL);
    EXPECT_TRUE(ends(pids[0]));
}

TEST_F(SubprocessTest, TheToolReadsFromDevNullNotOurStandardInput) {
    // Our standard input is made a pipe for the run. Were the tests themselves started with
    // /dev/null there, a tool that merely inherited it would pass too.
    int ours[2];
    ASSERT_EQ(pipe(ours), 0);
    const int saved = dup(STDIN_FILENO);
    dup2(ours[0], STDIN_FILENO);
    // `$$` is the id of the shell, which is the tool itself, so this reads the descriptor the run
    // gave it.
    const auto reader = tool("reader", "readlink /proc/$$/fd/0");
    const std::string seen = Subprocess::run(reader, {}, true, english).output;
    // Put back before anything is checked, so that later tests have the original standard input
    // whatever the result.
    dup2(saved, STDIN_FILENO);
    for (const int fd : {saved, ours[0], ours[1]}) close(fd);
    EXPECT_EQ(seen, "/dev/null\n");
}

TEST_F(SubprocessTest, AToolThatCannotBeStartedFailsWithEmptyOutput) {
    const auto missing = folder_ + "/missing";
    const auto result = Subprocess::run(missing, {"--nc", "list"}, true, english);
    EXPECT_FALSE(result.started);
    EXPECT_EQ(result.failure, missing + " could not be started: No such file or directory");
    const ToolRun run = ProcessToolRunner(missing, english).run({"--nc", "list"});
    EXPECT_EQ(run.output, "");
    EXPECT_EQ(run.failure, result.failure);
    const auto notExecutable = folder_ + "/plain";
    // The temporary stream closes at the end of the statement, so the file is complete before the
    // run. It exists but lacks the execute permission, hence the different reason.
    std::ofstream(notExecutable) << "echo hi\n";
    const ToolRun refused = ProcessToolRunner(notExecutable, english).run({});
    EXPECT_EQ(refused.output, "");
    EXPECT_EQ(refused.failure, notExecutable + " could not be started: Permission denied");
}

TEST_F(SubprocessTest, StartIsAcceptedOnlyWithExitStatusZero) {
    // The status of the comparison is that of the script, so it accepts these three arguments and
    // refuses `OTHER`.
    const auto accepts = tool("accepts", "[ \"$1 $2 $3\" = '--nc start ID' ]");
    const auto refuses = tool("refuses", "exit 1");
    EXPECT_TRUE(ToolConnectionStarter(accepts).start("ID"));
    EXPECT_FALSE(ToolConnectionStarter(accepts).start("OTHER"));
    EXPECT_FALSE(ToolConnectionStarter(refuses).start("ID"));
    EXPECT_FALSE(ToolConnectionStarter(folder_ + "/missing").start("ID"));
    // `exec` turns the shell into the sleep, leaving one process. It runs past the 300 ms
    // deadline, which counts as not accepted.
    EXPECT_FALSE(ToolConnectionStarter(tool("hangs", "exec sleep 1000"), shortLimits).start("ID"));
}

TEST_F(SubprocessTest, OutputIsKeptWhateverTheToolDoes) {
    struct Case {
        const char* what;
        std::string body;
        std::string expected;
    };
    // Only the output is compared here, so a tool ended by a signal still has to yield what it
    // printed before. The second case gives its length, 5, because the NUL would otherwise end the
    // expected string after `a`. In the third, the output reaches its end 0.3 seconds before the
    // tool does.
    const Case cases[] = {
        {"killed half-way", "printf 'first\\n'; kill -9 $$; echo never", "first\n"},
        {"NUL and invalid bytes pass unchanged", "printf 'a\\000b\\377c'",
         std::string("a\0b\377c", 5)},
        {"closes its output early and keeps running", "printf early; exec >&-; sleep 0.3", "early"},
        {"killed by a signal", "printf x; kill -TERM $$", "x"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Subprocess::run(tool("t", c.body), {}, true, english).output, c.expected)
            << c.what;
    }
}

TEST_F(SubprocessTest, ReadsFiftyMegabytes) {
    const auto big = tool("big", "head -c 50000000 /dev/zero");
    EXPECT_EQ(ProcessToolRunner(big, english).run({}).output.size(), 50'000'000u);
}

TEST_F(SubprocessTest, ALongOutputComesBackByteForByteInOrder) {
    // Long enough to be read in many pieces of growing sizes, each line different.
    std::string expected;
    // The same lines as `seq 3000000` prints. A block lost, repeated or swapped changes the text,
    // which a stream of zeros would not show.
    for (int i = 1; i <= 3'000'000; ++i) expected += std::to_string(i) + '\n';
    EXPECT_EQ(ProcessToolRunner(tool("counts", "seq 3000000"), english).run({}).output, expected);
}

TEST_F(SubprocessTest, AMillionLineListingIsReadWholeWithinTheDefaultBounds) {
    const std::string line(84, 'x');
    const auto listing = tool("listing", "yes '" + line + "' | head -n 1000000");
    const ToolRun run = ProcessToolRunner(listing, english).run({});
    EXPECT_EQ(run.failure, std::nullopt);
    EXPECT_EQ(run.output.size(), 85'000'000u);
}

TEST_F(SubprocessTest, OutputUpToTheCapIsReadWholeAndAByteMoreFailsTheRun) {
    const std::size_t cap = shortLimits.outputCap;
    // With the cap at 1,048,576 bytes the tool prints 1,048,575, then 1,048,576, then 1,048,577;
    // only the last is too much.
    for (const std::size_t printed : {cap - 1, cap, cap + 1}) {
        const auto path = tool("t", "head -c " + std::to_string(printed) + " /dev/zero");
        const ToolRun run = ProcessToolRunner(path, english, shortLimits).run({});
        if (printed <= cap) {
            EXPECT_EQ(run.failure, std::nullopt) << printed;
            EXPECT_EQ(run.output.size(), printed);
        } else {
            EXPECT_EQ(run.failure, path + " printed more than 1 MiB on standard output");
            // The runner hands on nothing from a run over the cap, so a listing cut short cannot
            // be taken for a whole one. Subprocess::run itself does keep the part it read.
            EXPECT_EQ(run.output, "");
        }
    }
}

// Text of `size` bytes in which every line differs: a byte out of place or left over shows.
std::string numberedText(std::size_t size) {
    std::string text;
    // Stops once there is enough text, and the resize then cuts the last line. For size 5 the
    // lines `0`, `1` and `2` make six bytes, of which the final line break goes; size 0 gives an
    // empty text.
    for (int line = 0; text.size() < size; ++line) text += std::to_string(line) + '\n';
    text.resize(size);
    return text;
}

// The output read into a buffer handed in, as far as it fits, whatever the buffer held: what
// the tool printed, no more and no less, and the cap counted as without it.
TEST_F(SubprocessTest, AHandedInBufferHoldsExactlyWhatTheToolPrinted) {
    const Subprocess::Limits limits{std::chrono::milliseconds{10'000}, std::size_t{1} << 20};
    const std::size_t cap = limits.outputCap;
    struct Case {
        const char* what;
        // The size of the buffer handed in. Twice the cap leaves room for the byte too many, so a
        // full buffer cannot be what tells that the cap was passed.
        std::size_t held;
        std::size_t printed;
    };
    const Case cases[] = {
        {"no buffer", 0, 300'000},
        {"a buffer too small to read into", 1'000, 300'000},
        {"the buffer of a longer output", 400'000, 100'000},
        {"a buffer of the output's size", 300'000, 300'000},
        {"a buffer filled, the rest in blocks", 100'000, 300'000},
        {"nothing printed into a buffer", 400'000, 0},
        {"the cap, into a buffer larger than it", 2 * cap, cap},
        {"a byte past the cap, into a buffer larger than it", 2 * cap, cap + 1},
        {"a byte past the cap, into a buffer smaller than it", cap / 2, cap + 1},
    };
    for (const Case& c : cases) {
        const std::string printed = numberedText(c.printed);
        const std::string file = scratch_.write("printed", printed);
        const std::string path = tool("t", "cat '" + file + "'");
        // The buffer is filled with `z`, and the printed text has only digits and line breaks, so
        // anything left over from the buffer shows.
        const Subprocess::Result result =
            Subprocess::run(path, {}, true, english, limits, std::string(c.held, 'z'));
        if (c.printed <= cap) {
            EXPECT_EQ(result.failure, std::nullopt) << c.what;
            EXPECT_TRUE(result.output == printed) << c.what;
        } else {
            EXPECT_EQ(result.failure, path + " printed more than 1 MiB on standard output")
                << c.what;
            // What was read up to the cap.
            EXPECT_TRUE(result.output == printed.substr(0, cap)) << c.what;
        }
    }
}

// The tray's back end reads each list into the memory of the last: a shorter list after a
// longer one, and a longer after a shorter, read as a fresh read reads them.
TEST_F(SubprocessTest, ListsReadIntoTheLastListsMemoryReadAsFreshOnes) {
    const auto listing = [](int count, const std::string& prefix) {
        std::string list =
            "Available network connection services in the current set (*=enabled):\n";
        for (int i = 0; i < count; ++i) {
            // The id has 36 characters, eight of them from the counter, and needs 37 bytes with
            // its ending NUL.
            char id[40];
            std::snprintf(id, sizeof id, "%08X-1D2F-4A5B-9C8D-7E6F5A4B3C2D", i);
            list += std::string("* (Disconnected)   ") + id + " VPN (com.example.vpn) \"" + prefix +
                    std::to_string(i) + "\"   [VPN:com.example.vpn]\n";
        }
        return list;
    };
    const std::string file = folder_ + "/listing";
    // The script ignores its arguments and prints the file as it is at that moment, so rewriting
    // the file changes the next listing without a new tool.
    const std::string path = tool("list", "cat '" + file + "'");
    ProcessToolRunner runner(path, english);
    ToolConnectionStarter starter(path);
    SystemClock clock;
    ToolBackend backend(runner, starter, clock, english);
    VPNReading reading;
    // The counts shrink from 2000 to 3, grow to 2000 again and shrink to 1500. `reading` is kept
    // from round to round, so entries or names of the round before would show up in the
    // comparison.
    for (const auto& [count, prefix] : std::vector<std::pair<int, std::string>>{
             {2000, "Long "}, {3, "Short "}, {2000, "Long again "}, {1500, "Shorter "}}) {
        scratch_.write("listing", listing(count, prefix));
        backend.readInto(reading);
        const VPNReading fresh = backend.read();
        EXPECT_EQ(reading.unreachable, std::nullopt) << prefix;
        // Has to stop the test on a mismatch, since back() below must not be called on an empty
        // list.
        ASSERT_EQ(reading.configurations.size(), static_cast<std::size_t>(count)) << prefix;
        EXPECT_TRUE(reading.configurations == fresh.configurations) << prefix;
        EXPECT_EQ(reading.configurations.back().name, prefix + std::to_string(count - 1));
    }
}

TEST_F(SubprocessTest, AMisbehavingToolIsEndedWithEverythingThatHoldsItsOutput) {
    // These texts repeat the values of shortLimits, 300 ms and 1 MiB, and have to change with
    // them.
    const std::string pastDeadline = " ran past its 300 ms deadline";
    const std::string pastCap = " printed more than 1 MiB on standard output";
    const std::string killed = " was killed by signal 9 (Killed)";
    struct Case {
        const char* what;
        const char* body;
        std::optional<std::string> output;  // none: not looked at
        // -1 stands for a tool that a signal ended, be it its own or the run's. A tool that exited
        // by itself keeps its 0, even if a child it left behind goes past the cap.
        int exitStatus;
        std::optional<std::string> failure;  // what follows the tool's path
    };
    // `$$` is the tool and `$!` the child it put in the background. In the third case the run
    // succeeds with `hi`, and the sleep that still holds the output is ended all the same.
    const Case cases[] = {
        {"never exits", "echo $$ >\"$1\"; while :; do :; done", "", -1, pastDeadline},
        {"waits for a child that holds its output", "sleep 1000 & echo $$ $! >\"$1\"; wait", "", -1,
         pastDeadline},
        {"exits, leaving a child that holds its output", "sleep 1000 & echo $! >\"$1\"; echo hi",
         "hi\n", 0, std::nullopt},
        {"prints without end", "yes & echo $$ $! >\"$1\"; wait", std::nullopt, -1, pastCap},
        {"exits, leaving a child that prints without end", "yes & echo $! >\"$1\"", std::nullopt, 0,
         pastCap},
        {"is killed by a signal", "echo $$ >\"$1\"; printf x; kill -9 $$", "x", -1, killed},
        {"is killed, leaving a child that holds its output",
         "sleep 1000 & echo $$ $! >\"$1\"; kill -9 $$", "", -1, killed},
    };
    for (const auto& c : cases) {
        // Otherwise a tool that wrote no ids would be judged by those of the case before.
        std::filesystem::remove(pidFile_);
        const auto path = tool("t", c.body);
        const auto result = Subprocess::run(path, {pidFile_}, true, english, shortLimits);
        EXPECT_TRUE(result.started) << c.what;
        if (c.output) {
            EXPECT_EQ(result.output, *c.output) << c.what;
        }
        EXPECT_EQ(result.exitStatus, c.exitStatus) << c.what;
        EXPECT_EQ(result.failure, c.failure ? std::optional(path + *c.failure) : std::nullopt)
            << c.what;
        const auto pids = pidsIn(pidFile_);
        // With no ids the loop below would check nothing and pass.
        EXPECT_FALSE(pids.empty()) << c.what;
        for (const pid_t pid : pids) EXPECT_TRUE(ends(pid)) << c.what << ": " << pid << " was left";
    }
}

TEST_F(SubprocessTest, AChildThatLetGoOfTheOutputIsLeftRunning) {
    // What a tool starts to outlive it, with its output sent elsewhere, is not the run's to end.
    const auto path = tool("t", "sleep 1000 >/dev/null & echo $! >\"$1\"; echo started");
    const auto result = Subprocess::run(path, {pidFile_}, true, english, shortLimits);
    EXPECT_EQ(result.failure, std::nullopt);
    EXPECT_EQ(result.output, "started\n");
    const auto pids = pidsIn(pidFile_);
    ASSERT_EQ(pids.size(), 1u);
    // Signal 0 only asks whether the process is there. The sleep let go of standard output, unlike
    // the one in the test before, so it has to outlast the run.
    EXPECT_EQ(kill(pids[0], 0), 0);
    kill(pids[0], SIGKILL);
    EXPECT_TRUE(ends(pids[0]));
}

TEST_F(SubprocessTest, ATerminationSignalEndsTheRunningToolBeforeTheRunner) {
    // `exec` keeps the process id, so the id written by the shell is that of the sleep.
    const auto sleeper = tool("sleeper", "echo $$ >\"$1\"; exec sleep 1000");
    for (const int signal : {SIGTERM, SIGINT, SIGHUP}) {
        std::filesystem::remove(pidFile_);
        // The forked child plays the program that runs tools. The signal handling is set up there
        // only, and the tests themselves are left as they were.
        const pid_t runner = fork();
        ASSERT_GE(runner, 0);
        if (runner == 0) {
            Subprocess::forwardTerminationSignals();
            // Should the signal not arrive, the deadline of 5 seconds ends the run and the child
            // exits with 0, which the check for death by signal rejects.
            Subprocess::run(sleeper, {pidFile_}, true, english, {5s});
            // Leaves at once, so that the child neither goes on with the remaining tests nor
            // flushes output buffers copied from the parent.
            _exit(0);
        }
        // The signal may only be sent once the tool runs, which also means that the forwarding is
        // in place; earlier it would just kill the runner with nothing to end.
        ASSERT_TRUE(lineWritten(pidFile_)) << signal;
        kill(runner, signal);
        int status = 0;
        ASSERT_EQ(waitpid(runner, &status, 0), runner);
        // The runner has to die of the same signal, not exit with a status, so that whoever
        // started it sees what ended it.
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal) << signal;
        const auto pids = pidsIn(pidFile_);
        ASSERT_EQ(pids.size(), 1u);
        EXPECT_TRUE(ends(pids[0])) << signal;
    }
}

// A program with a main loop outlives the signal: it is told through its pipe, and starts
// nothing more on its way out.
TEST_F(SubprocessTest, AnOrderlyEndEndsTheRunningToolAndStartsNoOther) {
    const auto sleeper = tool("sleeper", "echo $$ >\"$1\"; exec sleep 1000");
    for (const int signal : {SIGTERM, SIGINT, SIGHUP}) {
        std::filesystem::remove(pidFile_);
        const pid_t runner = fork();
        ASSERT_GE(runner, 0);
        if (runner == 0) {
            int wake[2];
            // Neither end blocks, so the read below returns at once if nothing was written instead
            // of hanging the child. Status 8 keeps a failed pipe apart from the three checks.
            if (pipe2(wake, O_NONBLOCK) != 0) _exit(8);
            Subprocess::endRunningGroupOnTermination(wake[1]);
            const auto first = Subprocess::run(sleeper, {pidFile_}, true, english, {5s});
            // /bin/true would normally start, so the refusal with ECANCELED can only come from the
            // termination signal received during the first run.
            const auto second = Subprocess::run("/bin/true", {}, true, english);
            unsigned char told = 0;
            // The byte written to the pipe is the number of the signal, which tells the main loop
            // which one came.
            const bool woken = read(wake[0], &told, 1) == 1 && told == signal;
            const bool killed =
                first.failure && first.failure->find("signal 9") != std::string::npos;
            const bool refused = !second.started &&
                                 second.failure == std::string("/bin/true could not be started: ") +
                                                       strerror(ECANCELED);
            // One bit per check, so that several can be told from one status: 5 means that the
            // tool was not killed (1) and the pipe not told (4).
            _exit((killed ? 0 : 1) | (refused ? 0 : 2) | (woken ? 0 : 4));
        }
        ASSERT_TRUE(lineWritten(pidFile_)) << signal;
        kill(runner, signal);
        int status = 0;
        ASSERT_EQ(waitpid(runner, &status, 0), runner);
        // Unlike the forwarding runner, this one survives the signal and ends by its own exit.
        EXPECT_TRUE(WIFEXITED(status)) << signal;
        EXPECT_EQ(WEXITSTATUS(status), 0) << "signal " << signal << ": 1 not killed, 2 started, "
                                          << "4 not told";
        const auto pids = pidsIn(pidFile_);
        ASSERT_EQ(pids.size(), 1u);
        EXPECT_TRUE(ends(pids[0])) << signal;
    }
}

TEST_F(SubprocessTest, TheToolInheritsNoDescriptorOfOurs) {
    // The child lists its descriptors; besides 0, 1 and 2 it may only see those this
    // process holds without close-on-exec (none of them are the runner's).
    std::set<int> inheritable{0, 1, 2};
    // Descriptors that the tests got from whoever started them may lack close-on-exec and pass to
    // the tool through no doing of the runner, so they are allowed.
    for (const int fd : openDescriptors()) {
        if (!(fcntl(fd, F_GETFD) & FD_CLOEXEC)) inheritable.insert(fd);
    }
    // Each line of `ls -l` reads "… FD -> TARGET"; the folder ls itself lists is its own.
    const auto lister = tool("lister", "exec ls -l /proc/self/fd");
    const std::string listed = ProcessToolRunner(lister, english).run({}).output;
    std::set<int> seen;
    std::size_t start = 0;
    for (std::size_t end; (end = listed.find('\n', start)) != std::string::npos; start = end + 1) {
        const std::string line = listed.substr(start, end - start);
        const std::size_t arrow = line.find(" -> ");
        // Skips the line with the total, which has no arrow, and the descriptor that ls has open
        // on the folder it lists.
        if (arrow == std::string::npos || line.find("/fd", arrow) != std::string::npos) continue;
        // The number stands between the last space before the arrow and the arrow itself: from
        // `... 00:00 1 -> pipe:[5]` this takes 1.
        seen.insert(std::stoi(line.substr(line.rfind(' ', arrow - 1) + 1)));
    }
    // Shows that the listing was understood; with nothing read from it the loop below would pass
    // without checking anything.
    EXPECT_TRUE(seen.count(1));
    for (const int fd : seen) EXPECT_TRUE(inheritable.count(fd)) << "descriptor " << fd;
}

TEST_F(SubprocessTest, TenThousandRefreshesLeakNoDescriptorAndNoChild) {
    const auto before = openDescriptors();
    // echo prints its arguments back, which is no listing, but only what the runs leave behind is
    // looked at here.
    ProcessToolRunner runner("/bin/echo", english);
    ToolConnectionStarter starter("/bin/true");
    SystemClock clock;
    ToolBackend backend(runner, starter, clock, english);
    VPNManager manager({backend, clock});
    for (int i = 0; i < 10'000; ++i) manager.refresh();
    EXPECT_EQ(openDescriptors(), before);
    // With WNOHANG this gives 0 for a child still running and an id for one that ended unreaped.
    // Only -1 with ECHILD means that there is no child left, so one forgotten by an earlier test
    // in the same process fails here too.
    EXPECT_EQ(waitpid(-1, nullptr, WNOHANG), -1);
    EXPECT_EQ(errno, ECHILD);
}

}  // namespace
}  // namespace keelbar
