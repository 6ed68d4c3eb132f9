// Runs the real scutil-standin executable on a state file in a temporary folder.

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <regex>
#include <sstream>

#include "tests/support/TemporaryFolder.h"
#include "tests/tools/scutil-standin/ToolPatterns.h"

extern char** environ;

namespace keelbar::standin {
namespace {

namespace fs = std::filesystem;

// The demo configuration named Office, as the first list line of the first-use test shows.
const std::string office = "6A4E2C1B-1D2F-4A5B-9C8D-7E6F5A4B3C2D";
// The form of one line of the list: a phase word, an upper-case identifier, the quoted name and
// the type at the end. It checks form alone; names and order are compared separately.
const std::string listShape =
    R"re(\* \((Connected|Connecting|Disconnecting|Disconnected|Invalid)\) +[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12} VPN \(com\.example\.vpn\) ".*" +\[VPN:com\.example\.vpn\])re";

// Reads in binary, so comparisons are made on exact bytes. A file that cannot be opened reads as
// an empty string.
std::string contents(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Splits at line feeds only, so a carriage return stays within its line. A final line feed adds no
// empty line: "a\nb\n" gives two lines.
std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> result;
    std::istringstream stream(text);
    for (std::string line; std::getline(stream, line);) result.push_back(line);
    return result;
}

struct Result {
    // Stays -1 when the process did not exit normally, for example when a signal ended it, so that
    // no expected exit status matches.
    int exitCode = -1;
    std::string out;
    std::string err;
};

// The variables the stand-in reads, all replaced by what a test gives.
using Environment = std::map<std::string, std::string>;

class StandinBinary : public ::testing::Test {
  protected:
    // Built from statePath at each call, so a test may point statePath elsewhere before its first
    // run.
    Environment stateEnvironment() const { return {{"KEELBAR_STANDIN_STATE", statePath.string()}}; }

    // Starts the stand-in with its output going to files named after `tag`.
    pid_t spawn(const std::vector<std::string>& arguments, const Environment& variables,
                const std::string& tag) {
        // Passes on the test's own environment except for the three variables that decide where
        // the state lies. Without that, a run could find the state of whoever runs the tests, and
        // a variable that a test leaves out would not really be unset.
        std::vector<std::string> environment;
        for (char** entry = environ; *entry != nullptr; ++entry) {
            const std::string text = *entry;
            const std::string name = text.substr(0, text.find('='));
            if (name != "KEELBAR_STANDIN_STATE" && name != "XDG_STATE_HOME" && name != "HOME") {
                environment.push_back(text);
            }
        }
        for (const auto& [name, value] : variables) environment.push_back(name + "=" + value);

        std::vector<std::string> argv = {STANDIN_PATH};
        argv.insert(argv.end(), arguments.begin(), arguments.end());
        // The pointers are collected only once argv is complete: adding another string could move
        // the earlier ones and leave their pointers dangling. The same holds for envp below, and
        // both arrays must end in a null pointer.
        std::vector<char*> argp;
        for (auto& argument : argv) argp.push_back(argument.data());
        argp.push_back(nullptr);
        std::vector<char*> envp;
        for (auto& entry : environment) envp.push_back(entry.data());
        envp.push_back(nullptr);

        // The output goes to files and not to pipes, so a process cannot block on a full pipe
        // while the test is still starting others.
        const std::string outPath = (folder / (tag + ".out")).string();
        const std::string errPath = (folder / (tag + ".err")).string();
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        // Descriptors 1 and 2 are standard output and standard error. The files are opened in the
        // new process before the program starts.
        posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                         0600);
        posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                         0600);
        pid_t pid = -1;
        // posix_spawn returns the error number itself and does not report through errno, so the
        // result is compared with 0.
        const int error =
            ::posix_spawn(&pid, STANDIN_PATH, &actions, nullptr, argp.data(), envp.data());
        posix_spawn_file_actions_destroy(&actions);
        EXPECT_EQ(error, 0);
        return pid;
    }

    // Waits for the process first, as its output is complete only after it has ended. Call it once
    // for each process, with the tag that spawn was given. Removing the files lets the tag be used
    // again.
    Result finish(pid_t pid, const std::string& tag) {
        int status = 0;
        Result result;
        if (::waitpid(pid, &status, 0) == pid && WIFEXITED(status)) {
            result.exitCode = WEXITSTATUS(status);
        }
        result.out = contents(folder / (tag + ".out"));
        result.err = contents(folder / (tag + ".err"));
        fs::remove(folder / (tag + ".out"));
        fs::remove(folder / (tag + ".err"));
        return result;
    }

    // Runs one command to its end. The fixed tag "run" can be shared because finish has removed
    // its files before the next call starts.
    Result run(const std::vector<std::string>& arguments,
               const std::optional<Environment>& variables = std::nullopt) {
        return finish(spawn(arguments, variables.value_or(stateEnvironment()), "run"), "run");
    }

    std::string statusWord(const std::string& id) {
        // at(0) throws when nothing was printed, which fails the test instead of comparing with a
        // made-up word.
        return lines(run({"--nc", "status", id}).out).at(0);
    }

    // Files in the state folder other than the state file and its lock.
    std::vector<std::string> strayFiles() const {
        // Collects what a run might leave behind, such as a half-written file. The state folder
        // must exist, as the iterator throws otherwise.
        std::vector<std::string> stray;
        for (const auto& entry : fs::directory_iterator(statePath.parent_path())) {
            const auto name = entry.path().filename().string();
            if (name != "scutil-standin.state" && name != "scutil-standin.state.lock") {
                stray.push_back(name);
            }
        }
        return stray;
    }

    // The order of these members matters: folder is made from scratch and statePath from folder.
    // Being first, scratch is also destroyed last, and with it the folder on disk goes.
    TemporaryFolder scratch;
    fs::path folder = scratch.path();
    fs::path statePath = folder / "state" / "scutil-standin.state";
};

// Listing alone, with no state file there, must create the demo state and every folder above it.
TEST_F(StandinBinary, FirstUseSeedsTheDemoInPrivateFolders) {
    // Two missing levels, so that the check of the folder modes covers more than the innermost
    // folder.
    statePath = folder / "a" / "b" / "scutil-standin.state";
    const auto result = run({"--nc", "list"});
    EXPECT_EQ(result.exitCode, 0) << result.err;
    const auto listed = lines(result.out);
    // The heading and the three demo configurations.
    ASSERT_EQ(listed.size(), 4u);
    EXPECT_EQ(listed[0], "Available network connection services in the current set (*=enabled):");
    EXPECT_EQ(listed[1],
              "* (Disconnected)   6A4E2C1B-1D2F-4A5B-9C8D-7E6F5A4B3C2D VPN (com.example.vpn) "
              "\"Office\"                   [VPN:com.example.vpn]");
    // Starts at 1 because the heading does not have the form of a service line.
    for (std::size_t i = 1; i < listed.size(); ++i) {
        EXPECT_TRUE(std::regex_match(listed[i], std::regex(listShape))) << listed[i];
    }
    EXPECT_NE(listed[2].find("\"Home Lab\""), std::string::npos);
    EXPECT_NE(listed[3].find("\"Travel\""), std::string::npos);

    ASSERT_TRUE(fs::exists(statePath));
    for (const auto& made : {folder / "a", folder / "a" / "b"}) {
        // The word struct is needed, since stat is also the name of the function called on the
        // next line.
        struct stat info {};
        ASSERT_EQ(::stat(made.c_str(), &info), 0);
        EXPECT_EQ(info.st_mode & 0777, 0700u) << made;
    }
    struct stat info {};
    ASSERT_EQ(::stat(statePath.c_str(), &info), 0);
    // Only the bits of group and others are checked: the file must give them nothing, while the
    // owner's bits are left open.
    EXPECT_EQ(info.st_mode & 0077, 0u);
}

TEST_F(StandinBinary, FindsItsStateBelowTheStateHomeOrHome) {
    // Both variables are set, to different folders, so the place of the file shows which one wins.
    const Environment stateHome = {{"XDG_STATE_HOME", (folder / "xdg").string()},
                                   {"HOME", (folder / "home").string()}};
    EXPECT_EQ(run({"--standin", "delay", "3"}, stateHome).exitCode, 0);
    EXPECT_TRUE(fs::exists(folder / "xdg" / "keelbar" / "scutil-standin.state"));

    // With the state home gone from the environment, the path falls back to .local/state below the
    // home folder.
    const Environment home = {{"HOME", (folder / "home").string()}};
    EXPECT_EQ(run({"--standin", "delay", "4"}, home).exitCode, 0);
    EXPECT_TRUE(
        fs::exists(folder / "home" / ".local" / "state" / "keelbar" / "scutil-standin.state"));
}

// Runs on the real clock, so the delay does the work: 1000 s holds the passing phases long enough
// to be seen, and 0 ends a switch at once.
TEST_F(StandinBinary, GoesThroughThePhases) {
    ASSERT_EQ(run({"--standin", "delay", "1000"}).exitCode, 0);
    const auto started = run({"--nc", "start", office});
    EXPECT_EQ(started.exitCode, 0) << started.err;
    EXPECT_EQ(statusWord(office), "Connecting");
    // The phase column has a fixed width: "(Connecting)" is 12 characters and gets five spaces,
    // where "(Disconnected)" is 14 and gets three, 17 in both cases.
    EXPECT_EQ(lines(run({"--nc", "list"}).out).at(1).rfind("* (Connecting)     ", 0), 0u);
    // Stopping a connection that is still being made must pass through Disconnecting as well, not
    // drop straight to Disconnected.
    EXPECT_EQ(run({"--nc", "stop", office}).exitCode, 0);
    EXPECT_EQ(statusWord(office), "Disconnecting");

    // Puts the demo back, so that Office is disconnected again before the second half.
    ASSERT_EQ(run({"--standin", "reset"}).exitCode, 0);
    ASSERT_EQ(run({"--standin", "delay", "0"}).exitCode, 0);
    EXPECT_EQ(run({"--nc", "start", office}).exitCode, 0);
    // Kept in a variable because the match results below point into its output.
    const auto status = run({"--nc", "status", office});
    EXPECT_EQ(lines(status.out).at(0), "Connected");
    std::smatch match;
    ASSERT_TRUE(std::regex_search(status.out, match, test::address));
    EXPECT_EQ(match[1], "10.8.0.2");
    ASSERT_TRUE(std::regex_search(status.out, match, test::connectTime));
    // The connect time counts seconds of uptime. The clock is read after the status, so it can't
    // be behind the connect time; the 60 s below allow for a slow machine.
    timespec uptime{};
    ::clock_gettime(CLOCK_MONOTONIC, &uptime);
    EXPECT_LE(std::stoll(match[1]), static_cast<long long>(uptime.tv_sec));
    EXPECT_GE(std::stoll(match[1]), static_cast<long long>(uptime.tv_sec) - 60);

    EXPECT_EQ(run({"--nc", "stop", office}).exitCode, 0);
    EXPECT_EQ(run({"--nc", "status", office}).out,
              "Disconnected\nExtended Status <dictionary> {\n  Status : 0\n}\n");
}

// Tells two failures apart: a known service that refuses to start and stays disconnected, and a
// well-formed identifier that no service has.
TEST_F(StandinBinary, RefusedStartAndUnknownServiceFail) {
    ASSERT_EQ(run({"--standin", "set", "Office", "behaviour", "refuse"}).exitCode, 0);
    const auto refused = run({"--nc", "start", office});
    EXPECT_NE(refused.exitCode, 0);
    EXPECT_NE(refused.err.find("refused"), std::string::npos);
    EXPECT_EQ(statusWord(office), "Disconnected");

    const auto unknown = run({"--nc", "status", "00000000-0000-4000-8000-000000000000"});
    EXPECT_NE(unknown.exitCode, 0);
    EXPECT_EQ(unknown.err, "No service\n");
}

TEST_F(StandinBinary, KeepsAnyNameButLineFeeds) {
    // Holds what could confuse a reader of the list: quotes and brackets like those around the
    // name and the type, a backslash, a carriage return, and a quote right at the end.
    const std::string name = "He said \"hi\" [x] ü \\ back\rend\"";
    const auto added = run({"--standin", "add", name, "--address", "172.16.5.9"});
    ASSERT_EQ(added.exitCode, 0) << added.err;
    // The first line that add prints is the identifier of the new configuration.
    const std::string id = lines(added.out).at(0);
    const auto listed = lines(run({"--nc", "list"}).out);
    // The heading, the three demo configurations and the new one, which is listed last and so has
    // index 4.
    ASSERT_EQ(listed.size(), 5u);
    std::smatch match;
    // Uses the shared pattern and not listShape, whose dot does not match a carriage return.
    ASSERT_TRUE(std::regex_match(listed[4], match, test::listLine)) << listed[4];
    EXPECT_EQ(match[2], id);
    EXPECT_EQ(match[3], name);

    // Taken before the rejected rename, to show that exit status 2 goes with an untouched file.
    const std::string before = contents(statePath);
    const auto broken = run({"--standin", "rename", id, "two\nlines"});
    EXPECT_EQ(broken.exitCode, 2);
    EXPECT_NE(broken.err.find("line feed"), std::string::npos);
    EXPECT_EQ(contents(statePath), before);
}

// For bad arguments the exit status is 2 and the usage goes to standard error, with nothing on
// standard output that a caller could take for an answer.
TEST_F(StandinBinary, BadArgumentsPrintTheUsageAndTouchNothing) {
    const std::vector<std::vector<std::string>> cases = {
        {},
        {"--nc"},
        {"--nc", "list", "all"},
        {"--nc", "status"},
        {"--standin", "add"},
        {"--standin", "delay", "fast"},
        {"--standin", "set", "Office", "behaviour", "flaky"},
        {"--frobnicate"},
    };
    for (const auto& arguments : cases) {
        const auto result = run(arguments);
        EXPECT_EQ(result.exitCode, 2);
        EXPECT_NE(result.err.find("usage: scutil-standin"), std::string::npos);
        EXPECT_TRUE(result.out.empty());
    }
    // Not even the folder was made, so the arguments are judged before the state is set up.
    EXPECT_FALSE(fs::exists(statePath.parent_path()));

    // The usage that was asked for is an answer: it goes to standard output with status 0.
    const auto help = run({"--help"});
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_EQ(help.out.rfind("usage: scutil-standin", 0), 0u);
}

// Three kinds of damage: a text that is no state file, a version newer than the program knows, and
// a file cut off in the middle of a configuration line.
TEST_F(StandinBinary, LeavesADamagedStateFileAsItIs) {
    const std::vector<std::pair<std::string, const char*>> damages = {
        {"this is not a state file\n", "line 1: not a scutil-standin state file"},
        {"keelbar-scutil-standin-state 7\nfuture things\n",
         "line 1: written by a newer scutil-standin"},
        {"keelbar-scutil-standin-state 1\ndelay 1.5\nconfiguration 6A4E2C1B-1D2F-4A5B-9C8D-"
         "7E6F5A4B3C2D normal connec",
         "line 3: incomplete configuration"},
    };
    // An ofstream does not create folders, so the test has to make this one itself.
    fs::create_directories(statePath.parent_path());
    for (const auto& [text, error] : damages) {
        std::ofstream(statePath, std::ios::binary | std::ios::trunc) << text;
        // Covers reading, switching, adding and resetting; even the reset, which would replace
        // everything, must leave the damaged file alone. The first list names its type, as the
        // loop could not deduce one from bare braces.
        for (const std::vector<std::string>& arguments : {std::vector<std::string>{"--nc", "list"},
                                                          {"--nc", "start", office},
                                                          {"--standin", "add", "More"},
                                                          {"--standin", "reset"}}) {
            const auto result = run(arguments);
            EXPECT_EQ(result.exitCode, 1) << arguments.at(1);
            EXPECT_TRUE(result.out.empty());
            EXPECT_NE(result.err.find(statePath.string() + ": " + error), std::string::npos)
                << result.err;
            // Compared after each run, so a change is pinned to the command that made it.
            EXPECT_EQ(contents(statePath), text);
        }
    }
    EXPECT_TRUE(strayFiles().empty());
}

TEST_F(StandinBinary, ReportsAStateFileThatIsNoFile) {
    // Makes a folder at the very path where the state file belongs.
    fs::create_directories(statePath);
    const auto result = run({"--nc", "list"});
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_NE(result.err.find(statePath.string() + ": not a regular file"), std::string::npos);
    EXPECT_TRUE(fs::is_directory(statePath));
}

// No state file exists at the start, so the processes compete over creating the demo state as well
// as over adding to it.
TEST_F(StandinBinary, ConcurrentRunsLoseNothing) {
    constexpr int runs = 8;
    std::vector<pid_t> started;
    for (int i = 0; i < runs; ++i) {
        // Each process needs its own tag, since they all run at the same time and would otherwise
        // overwrite each other's output.
        started.push_back(spawn({"--standin", "add", "Parallel " + std::to_string(i)},
                                stateEnvironment(), "add" + std::to_string(i)));
    }
    for (int i = 0; i < runs; ++i) {
        // Waiting begins only after all have been started; waiting in the first loop would run
        // them one after another.
        const auto result = finish(started[static_cast<std::size_t>(i)], "add" + std::to_string(i));
        EXPECT_EQ(result.exitCode, 0) << result.err;
    }
    const std::string listed = run({"--nc", "list"}).out;
    // One heading, three demo configurations and eight additions, 12 lines in all. Fewer would
    // mean that one process wrote over another's addition.
    EXPECT_EQ(lines(listed).size(), 1u + 3u + runs);
    for (int i = 0; i < runs; ++i) {
        EXPECT_NE(listed.find("\"Parallel " + std::to_string(i) + "\""), std::string::npos) << i;
    }
    EXPECT_TRUE(strayFiles().empty());
}

// Like the test above, but with switches, which change existing lines, mixed with an addition and
// with reads.
TEST_F(StandinBinary, ConcurrentSwitchesLoseNothing) {
    // Long enough that no switch completes while the test runs, so each phase shows whether its
    // own command was kept.
    ASSERT_EQ(run({"--standin", "delay", "1000"}).exitCode, 0);
    std::vector<std::string> ids;
    for (int i = 0; i < 13; ++i) {
        // Added one after another, because the identifiers are needed before the starts can be
        // sent.
        ids.push_back(lines(run({"--standin", "add", "Extra " + std::to_string(i)}).out).at(0));
    }
    // Every configuration started at once, with a scenario command and lists between them.
    std::vector<std::pair<pid_t, std::string>> started;
    for (std::size_t i = 0; i < ids.size(); ++i) {
        const std::string tag = "start" + std::to_string(i);
        started.emplace_back(spawn({"--nc", "start", ids[i]}, stateEnvironment(), tag), tag);
        // Comes halfway through the starts, with a given identifier so that its status can be
        // asked for later.
        if (i == 6) {
            started.emplace_back(
                spawn({"--standin", "add", "Late", "--id", "11111111-2222-4333-8444-555555555555"},
                      stateEnvironment(), "add"),
                "add");
        }
        // True for 0, 4, 8 and 12, so four lists run among the 13 starts and the one addition.
        if (i % 4 == 0) {
            const std::string listTag = "list" + std::to_string(i);
            started.emplace_back(spawn({"--nc", "list"}, stateEnvironment(), listTag), listTag);
        }
    }
    for (const auto& [pid, tag] : started) {
        // All processes are waited for before any status is read, so the checks below see the
        // final state.
        const auto result = finish(pid, tag);
        EXPECT_EQ(result.exitCode, 0) << tag << ": " << result.err;
    }
    for (const auto& id : ids) EXPECT_EQ(statusWord(id), "Connecting") << id;
    // Neither the demo configuration nor the late addition was started, so the switches of the
    // others must not have reached them.
    EXPECT_EQ(statusWord(office), "Disconnected");
    EXPECT_EQ(statusWord("11111111-2222-4333-8444-555555555555"), "Disconnected");

    // Half of them stopped at once.
    std::vector<std::pair<pid_t, std::string>> stopped;
    // The even indexes from 0 to 12: seven are stopped and six go on connecting.
    for (std::size_t i = 0; i < ids.size(); i += 2) {
        const std::string tag = "stop" + std::to_string(i);
        stopped.emplace_back(spawn({"--nc", "stop", ids[i]}, stateEnvironment(), tag), tag);
    }
    for (const auto& [pid, tag] : stopped) EXPECT_EQ(finish(pid, tag).exitCode, 0) << tag;
    for (std::size_t i = 0; i < ids.size(); ++i) {
        // A stop lost among the concurrent writes would show here as Connecting at an even index.
        EXPECT_EQ(statusWord(ids[i]), i % 2 == 0 ? "Disconnecting" : "Connecting") << ids[i];
    }
    // The heading, three demo configurations, 13 extras and the late one, 18 lines in all.
    EXPECT_EQ(lines(run({"--nc", "list"}).out).size(), 1u + 3u + ids.size() + 1u);
    EXPECT_TRUE(strayFiles().empty());
}

}  // namespace
}  // namespace keelbar::standin
