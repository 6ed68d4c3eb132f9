#pragma once
// Runs a program as a child process with posix_spawn, within a deadline: exactly the given
// arguments, standard input from /dev/null, standard output read through a close-on-exec pipe
// up to a cap (or to /dev/null when not wanted), and of standard error only its last bytes
// kept. The child leads a process group of its own, so that it can be ended together with
// everything it started (being outside the terminal's foreground group, a child that opens
// the terminal to read it is stopped until its deadline ends it).

#include <chrono>
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "model/Translator.h"

namespace keelbar::Subprocess {

struct Limits {
    // Counted from the start; when it passes, the child's process group is killed.
    std::chrono::milliseconds deadline{10'000};
    // The most standard output read; at a byte more the child's process group is killed.
    std::size_t outputCap = std::size_t{256} << 20;
    // How much of the end of standard error is kept; what came before it is read and dropped.
    std::size_t errorTail = std::size_t{1} << 10;
};

struct Result {
    bool started = false;
    int exitStatus = -1;  // the exit code, or -1 when the child did not exit normally
    std::string output;   // what was read, also when the run failed
    // The last line of standard error that holds more than blanks, without its line break and
    // cut to the kept tail; empty when there is none.
    std::string lastErrorLine;
    // Why the run failed, in one line naming the program: it could not be started, ran past
    // its deadline, printed more than the cap, or was killed by a signal. None when it exited.
    std::optional<std::string> failure;
};

// `translator` words the failure. The output is read into the memory of `outputBuffer`, as far
// as it fits there: what runs a program again and again hands in the last run's output, whose
// memory is then read into in place of new memory.
Result run(const std::string& path, const std::vector<std::string>& arguments, bool captureOutput,
           const Translator& translator, const Limits& limits = {}, std::string outputBuffer = {});

// Makes SIGINT, SIGTERM, SIGHUP and SIGQUIT kill the process group of the child being run
// before they end this process as they would have (signals ignored at the start stay
// ignored). The child's own group keeps the terminal's signals from reaching it directly.
// Called once at the start of a command-line process, which runs one child at a time.
void forwardTerminationSignals();

// For a program with a main loop, which ends in order rather than at once: makes SIGINT,
// SIGTERM and SIGHUP kill the process group of the child being run and write the signal's
// number as one byte to `wakeFd`, a non-blocking pipe whose other end the loop watches (signals
// ignored at the start stay ignored). A run asked for after such a signal starts nothing and
// fails at once; a second signal ends the process as the first would have by default. Called
// by a process that runs one child at a time; `wakeFd` -1 stops the telling.
void endRunningGroupOnTermination(int wakeFd);

}  // namespace keelbar::Subprocess
