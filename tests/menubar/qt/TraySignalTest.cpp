// The real tray executable on the offscreen platform, running a tool that hangs with a child
// of its own, ended by the signals a session or a terminal sends: nothing of the tool's process
// group may outlive it, and the tool never reads the tray's standard input.

#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/TemporaryFolder.h"

namespace keelbar {
namespace {

using namespace std::chrono_literals;

// Waits up to ten seconds, well past nothing a working tray needs, for `holds`; the tool's own
// deadline is ten seconds too, so a tray that waits it out fails here.
template <typename Holds>
bool within(Holds&& holds) {
    for (int attempt = 0; attempt < 1000; ++attempt) {
        if (holds()) return true;
        std::this_thread::sleep_for(10ms);
    }
    return false;
}

// Whether no process of `group` is left, reaping those this process adopted.
bool groupGone(pid_t group) {
    while (waitpid(-1, nullptr, WNOHANG) > 0) {
    }
    return kill(-group, 0) != 0 && errno == ESRCH;
}

struct TraySignal {
    const char* what;
    int signal;

    friend std::ostream& operator<<(std::ostream& os, const TraySignal& row) {
        return os << row.what;
    }
};

class TraySignals : public ::testing::TestWithParam<TraySignal> {
  protected:
    // This process adopts what the tray leaves, so that it can tell it gone once reaped.
    static void SetUpTestSuite() { prctl(PR_SET_CHILD_SUBREAPER, 1); }

    void SetUp() override {
        for (const char* folder : {"home", "config", "data", "state", "cache"}) {
            std::filesystem::create_directories(root_ + "/" + folder);
        }
        mkdir((root_ + "/runtime").c_str(), 0700);
        // Every list hangs with a child; the ids of both are written once they run.
        tool_ = scratch_.write("tool",
                               "#!/bin/sh\n"
                               "[ \"$2\" = list ] || exit 0\n"
                               "readlink /proc/$$/fd/0 >'" +
                                   root_ +
                                   "/stdin'\n"
                                   "sleep 1000 &\n"
                                   "echo $$ $! >'" +
                                   root_ + "/pids.new'\n" + "mv '" + root_ + "/pids.new' '" +
                                   root_ + "/pids'\nwait\n");
        std::filesystem::permissions(tool_, std::filesystem::perms::owner_all);
    }

    // Starts the tray with a pipe for its standard input; the pipe's other end is kept open.
    pid_t startTray() {
        if (pipe(input_) != 0) return -1;
        std::vector<std::string> environment = {
            "PATH=/usr/bin:/bin",
            "LANG=C",
            "QT_QPA_PLATFORM=offscreen",
            "DBUS_SESSION_BUS_ADDRESS=unix:path=" + root_ + "/no-bus",
            "HOME=" + root_ + "/home",
            "XDG_CONFIG_HOME=" + root_ + "/config",
            "XDG_DATA_HOME=" + root_ + "/data",
            "XDG_STATE_HOME=" + root_ + "/state",
            "XDG_CACHE_HOME=" + root_ + "/cache",
            "XDG_RUNTIME_DIR=" + root_ + "/runtime",
            "KEELBAR_BACKEND=tool",
            "KEELBAR_SCUTIL=" + tool_,
        };
        std::vector<char*> envp;
        for (auto& entry : environment) envp.push_back(entry.data());
        envp.push_back(nullptr);
        std::string program = KEELBAR_EXECUTABLE;
        char* argv[] = {program.data(), nullptr};
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, input_[0], STDIN_FILENO);
        posix_spawn_file_actions_addclose(&actions, input_[1]);
        pid_t tray = -1;
        const int error = posix_spawn(&tray, program.c_str(), &actions, nullptr, argv, envp.data());
        posix_spawn_file_actions_destroy(&actions);
        close(input_[0]);
        return error == 0 ? tray : -1;
    }

    void TearDown() override {
        if (input_[1] >= 0) close(input_[1]);
    }

    TemporaryFolder scratch_;
    std::string root_ = scratch_.path();
    std::string tool_;
    int input_[2] = {-1, -1};
};

TEST_P(TraySignals, EndTheToolsProcessGroupWithTheTray) {
    const pid_t tray = startTray();
    ASSERT_GT(tray, 0);
    pid_t group = 0;
    pid_t child = 0;
    const bool running = within([&] {
        std::ifstream pids(root_ + "/pids");
        return static_cast<bool>(pids >> group >> child);
    });
    if (!running) kill(tray, SIGKILL);
    ASSERT_TRUE(running) << "the tray never ran its tool";

    kill(tray, GetParam().signal);
    int status = 0;
    const bool ended = within([&] { return waitpid(tray, &status, WNOHANG) == tray; });
    if (!ended) {
        kill(tray, SIGKILL);
        waitpid(tray, &status, 0);
    }
    const bool gone = within([&] { return groupGone(group); });
    if (!gone) kill(-group, SIGKILL);

    EXPECT_TRUE(ended) << "the tray outlived the signal";
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == GetParam().signal)
        << "wait status " << status;
    EXPECT_TRUE(gone) << "the tool " << group << " or its child " << child << " outlived the tray";
    EXPECT_EQ(scratch_.read("stdin"), "/dev/null\n");
}

INSTANTIATE_TEST_SUITE_P(Signals, TraySignals,
                         ::testing::Values(TraySignal{"SIGTERM", SIGTERM},
                                           TraySignal{"SIGINT", SIGINT},
                                           TraySignal{"SIGHUP", SIGHUP}),
                         [](const ::testing::TestParamInfo<TraySignal>& row) {
                             return std::string(row.param.what);
                         });

}  // namespace
}  // namespace keelbar
