// Running the tool once with posix_spawn (Subprocess::run) next to fork and exec, both set up
// the same way (output through a pipe, errors to /dev/null, signals reset), from a process
// that holds the given number of megabytes of touched memory. fork copies the parent's page
// tables, so its cost grows with the parent's size.

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <string>
#include <vector>

#include "model/posix/Subprocess.h"

extern char** environ;

namespace {

// What the runs say when they fail is not looked at here.
const keelbar::Untranslated english;

const std::string tool = KEELBAR_BENCH_TOOL;

void useScratchState() {
    static const std::string folder = [] {
        std::string pattern = "/tmp/keelbar-spawn-bench.XXXXXX";
        if (mkdtemp(pattern.data()) == nullptr) return std::string("/tmp");
        return pattern;
    }();
    static const std::string path = folder + "/standin.state";
    setenv("KEELBAR_STANDIN_STATE", path.c_str(), 1);
}

// Keeps the given number of megabytes allocated, every page written.
void holdTouchedMemory(long megabytes) {
    static std::vector<char> held;
    const auto bytes = static_cast<std::size_t>(megabytes) << 20;
    if (held.size() == bytes) return;
    held = std::vector<char>(bytes);
    for (std::size_t i = 0; i < held.size(); i += 4096) held[i] = static_cast<char>(i >> 12 | 1);
    benchmark::DoNotOptimize(held.data());
}

std::string readToEnd(int fd) {
    std::string output;
    char buffer[65536];
    for (;;) {
        const ssize_t count = read(fd, buffer, sizeof buffer);
        if (count > 0) {
            output.append(buffer, static_cast<std::size_t>(count));
        } else if (count == 0 || errno != EINTR) {
            return output;
        }
    }
}

// What Subprocess::run does, with fork and exec in place of posix_spawn.
std::string forkExec(const std::string& path, const std::vector<std::string>& arguments) {
    int pipeEnds[2];
    if (pipe2(pipeEnds, O_CLOEXEC) != 0) return {};
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(path.c_str()));
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);

    const pid_t child = fork();
    if (child == 0) {
        sigset_t none;
        sigemptyset(&none);
        sigprocmask(SIG_SETMASK, &none, nullptr);
        struct sigaction defaults {};
        defaults.sa_handler = SIG_DFL;
        sigaction(SIGPIPE, &defaults, nullptr);
        const int devNull = open("/dev/null", O_WRONLY);
        if (devNull < 0 || dup2(devNull, STDERR_FILENO) < 0) _exit(127);
        if (dup2(pipeEnds[1], STDOUT_FILENO) < 0) _exit(127);
        execve(path.c_str(), argv.data(), environ);
        _exit(127);
    }
    close(pipeEnds[1]);
    std::string output;
    if (child > 0) output = readToEnd(pipeEnds[0]);
    close(pipeEnds[0]);
    if (child > 0) {
        int status = 0;
        while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
        }
    }
    return output;
}

void posixSpawn(benchmark::State& state) {
    useScratchState();
    holdTouchedMemory(state.range(0));
    for (auto _ : state)
        benchmark::DoNotOptimize(keelbar::Subprocess::run(tool, {"--nc", "list"}, true, english));
}

void forkAndExec(benchmark::State& state) {
    useScratchState();
    holdTouchedMemory(state.range(0));
    if (forkExec(tool, {"--nc", "list"}).empty()) {
        state.SkipWithError("the tool gave no output through fork and exec");
        return;
    }
    for (auto _ : state) benchmark::DoNotOptimize(forkExec(tool, {"--nc", "list"}));
}

}  // namespace

BENCHMARK(posixSpawn)
    ->ArgName("heldMB")
    ->Arg(0)
    ->Arg(200)
    ->UseRealTime()
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(forkAndExec)
    ->ArgName("heldMB")
    ->Arg(0)
    ->Arg(200)
    ->UseRealTime()
    ->Unit(benchmark::kMicrosecond);
