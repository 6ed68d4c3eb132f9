#pragma once
// Runs a check that might hang or read without end in a child process of its own, so that a
// test can tell it returned: the child is killed after five seconds and has 1 GiB of memory.

#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <thread>

namespace keelbar::testing {

// Whether `answers` returned true in the child within five seconds.
inline bool answersWithin(const std::function<bool()>& answers) {
    const pid_t child = fork();
    if (child == 0) {
        const rlimit memory{rlim_t{1} << 30, rlim_t{1} << 30};
        setrlimit(RLIMIT_AS, &memory);
        _exit(answers() ? 0 : 1);
    }
    int status = 0;
    for (int attempt = 0; child > 0 && attempt < 500; ++attempt) {
        if (waitpid(child, &status, WNOHANG) == child) {
            return WIFEXITED(status) && WEXITSTATUS(status) == 0;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    if (child > 0) {
        kill(child, SIGKILL);
        waitpid(child, &status, 0);
    }
    return false;
}

}  // namespace keelbar::testing
