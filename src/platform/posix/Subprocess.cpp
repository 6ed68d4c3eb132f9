/*
 * Spawns one child and blocks until it has ended. run() prepares the pipe and the SpawnSetup,
 * starts the program, reads its output to the end and only then collects its exit status. A
 * failure before the child exists returns a Result with `started` false.
 */
#include "Subprocess.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

extern char** environ;

namespace keelbar::Subprocess {

namespace {

// Owns the file actions and attributes of one spawn.
class SpawnSetup {
  public:
    SpawnSetup() {
        posix_spawn_file_actions_init(&actions);
        posix_spawnattr_init(&attributes);
        sigset_t none;
        sigemptyset(&none);
        // The signal mask and ignored signals survive exec, so the child is given an empty mask
        // and the default SIGPIPE action whatever this process uses.
        posix_spawnattr_setsigmask(&attributes, &none);
        sigset_t defaults;
        sigemptyset(&defaults);
        sigaddset(&defaults, SIGPIPE);
        posix_spawnattr_setsigdefault(&attributes, &defaults);
        // Without these flags posix_spawn ignores the two signal sets.
        posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    }
    ~SpawnSetup() {
        posix_spawnattr_destroy(&attributes);
        posix_spawn_file_actions_destroy(&actions);
    }
    SpawnSetup(const SpawnSetup&) = delete;
    SpawnSetup& operator=(const SpawnSetup&) = delete;

    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attributes;
};

void closeDescriptor(int& fd) {
    if (fd >= 0) close(fd);
    // The -1 makes a second close, or one without a pipe, do nothing.
    fd = -1;
}

std::string readToEnd(int fd) {
    std::string output;
    char buffer[65536];
    for (;;) {
        const ssize_t count = read(fd, buffer, sizeof buffer);
        if (count > 0) {
            // A read may return only part of the output, so pieces are appended until read gives
            // 0. An interrupted read is retried; another error ends with what has arrived.
            output.append(buffer, static_cast<std::size_t>(count));
        } else if (count == 0 || errno != EINTR) {
            return output;
        }
    }
}

int waitFor(pid_t child) {
    int status = 0;
    while (waitpid(child, &status, 0) < 0) {
        if (errno != EINTR) return -1;
    }
    // A child killed by a signal has no exit code and gives -1.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace

Result run(const std::string& path, const std::vector<std::string>& arguments, bool captureOutput) {
    Result result;
    int pipeEnds[2] = {-1, -1};
    if (captureOutput && pipe2(pipeEnds, O_CLOEXEC) != 0) return result;

    SpawnSetup setup;
    posix_spawn_file_actions_addopen(&setup.actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    if (captureOutput) {
        // The duplicate on standard output does not inherit close-on-exec, so it survives exec
        // while both original pipe ends close.
        posix_spawn_file_actions_adddup2(&setup.actions, pipeEnds[1], STDOUT_FILENO);
    } else {
        posix_spawn_file_actions_addopen(&setup.actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    }

    std::vector<char*> argv;
    // Two extra slots hold the program path in front and the closing null: 3 arguments need 5.
    argv.reserve(arguments.size() + 2);
    argv.push_back(const_cast<char*>(path.c_str()));
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);

    pid_t child = 0;
    const int error =
        posix_spawn(&child, path.c_str(), &setup.actions, &setup.attributes, argv.data(), environ);
    // While this process held the write end open, the read below would never see end of file.
    closeDescriptor(pipeEnds[1]);
    if (error != 0) {
        closeDescriptor(pipeEnds[0]);
        return result;
    }
    result.started = true;
    if (captureOutput) {
        // Output is drained before waiting, because a child blocked on a full pipe would never
        // exit.
        result.output = readToEnd(pipeEnds[0]);
        closeDescriptor(pipeEnds[0]);
    }
    result.exitStatus = waitFor(child);
    return result;
}

}  // namespace keelbar::Subprocess
