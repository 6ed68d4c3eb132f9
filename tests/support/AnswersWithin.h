#pragma once
// Runs a check that might hang or read without end in a child process of its own, so that a
// test can tell it returned: the child is killed after five seconds and may map 1 GiB more
// than it had (counted from what it had, since a sanitizer reserves terabytes up front).

#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <thread>

namespace keelbar::testing {

// Whether `answers` returned true in the child within five seconds.
inline bool answersWithin(const std::function<bool()>& answers) {
    const pid_t child = fork();
    if (child == 0) {
        // The first field of statm is the address space's size, in pages.
        rlim_t pages = 0;
        std::ifstream("/proc/self/statm") >> pages;
        const rlim_t bound = pages * static_cast<rlim_t>(sysconf(_SC_PAGESIZE)) + (rlim_t{1} << 30);
        const rlimit memory{bound, bound};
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
