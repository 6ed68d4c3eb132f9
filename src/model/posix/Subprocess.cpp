#include "model/posix/Subprocess.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/mman.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstring>
#include <new>
#include <utility>

extern char** environ;

namespace keelbar::Subprocess {

namespace {

using Clock = std::chrono::steady_clock;

// Once the child has exited, everything it wrote is already in the pipe (a write to a full
// pipe blocks, so it cannot have exited with output still unwritten), and reading it takes no
// waiting. Whatever still holds the pipe open is a process the child left behind, and its
// output is not the child's. The pipe is drained until it has been quiet this long (a
// leftover that keeps writing is stopped by the deadline), and then the group is killed.
constexpr std::chrono::milliseconds drainQuiet{100};
// Where the system gives no descriptor that shows a child's exit, how often to look.
constexpr std::chrono::milliseconds exitCheckInterval{10};

constexpr int forwardedSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};
// A program with a main loop ends in order on these; SIGQUIT keeps its core dump.
constexpr int orderlyEndSignals[] = {SIGINT, SIGTERM, SIGHUP};

// The process group of the child being run, 0 while none is; read by the signal handler.
std::atomic<pid_t> runningGroup{0};
static_assert(std::atomic<pid_t>::is_always_lock_free);
// Where the orderly end is told, -1 before it is set up; set once one of its signals came.
std::atomic<int> endingWakeFd{-1};
std::atomic<bool> programEnding{false};
static_assert(std::atomic<int>::is_always_lock_free && std::atomic<bool>::is_always_lock_free);

sigset_t forwardedSet() {
    sigset_t set;
    sigemptyset(&set);
    for (const int signal : forwardedSignals) sigaddset(&set, signal);
    return set;
}

void endRunningGroupAndReraise(int signal) {
    const pid_t group = runningGroup.load();
    if (group > 0) kill(-group, SIGKILL);
    struct sigaction defaultAction {};
    defaultAction.sa_handler = SIG_DFL;
    sigemptyset(&defaultAction.sa_mask);
    sigaction(signal, &defaultAction, nullptr);
    // Blocked while the handler runs, the signal is delivered, now with its default action,
    // as the handler returns.
    raise(signal);
}

void endRunningGroupAndWake(int signal) {
    // A second signal while the program is on its way out ends it at once.
    if (programEnding.exchange(true)) endRunningGroupAndReraise(signal);
    const int savedErrno = errno;
    const pid_t group = runningGroup.load();
    if (group > 0) kill(-group, SIGKILL);
    const unsigned char number = static_cast<unsigned char>(signal);
    // A full pipe already holds a wake-up: the loop needs no second one.
    const ssize_t written = write(endingWakeFd.load(), &number, 1);
    static_cast<void>(written);
    errno = savedErrno;
}

// Installs `handler` for `signals`, each blocking all of `blocked` while it runs, leaving alone
// a signal ignored since the start.
template <std::size_t count>
void handle(const int (&signals)[count], void (*handler)(int), const sigset_t& blocked) {
    for (const int signal : signals) {
        struct sigaction action {};
        action.sa_handler = handler;
        action.sa_mask = blocked;
        struct sigaction previous {};
        if (sigaction(signal, nullptr, &previous) == 0 && previous.sa_handler == SIG_IGN) continue;
        sigaction(signal, &action, nullptr);
    }
}

// Owns the file actions and attributes of one spawn.
class SpawnSetup {
  public:
    SpawnSetup() {
        posix_spawn_file_actions_init(&actions);
        posix_spawnattr_init(&attributes);
        sigset_t none;
        sigemptyset(&none);
        posix_spawnattr_setsigmask(&attributes, &none);
        sigset_t defaults;
        sigemptyset(&defaults);
        sigaddset(&defaults, SIGPIPE);
        posix_spawnattr_setsigdefault(&attributes, &defaults);
        posix_spawnattr_setpgroup(&attributes, 0);
        posix_spawnattr_setflags(
            &attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETPGROUP);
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
    fd = -1;
}

// A close-on-exec descriptor that polls readable once the child has exited, or -1.
int exitDescriptor(pid_t child) {
#ifdef SYS_pidfd_open
    return static_cast<int>(syscall(SYS_pidfd_open, child, 0));
#else
    static_cast<void>(child);
    return -1;
#endif
}

// Whether the child has exited, leaving it unreaped.
bool hasExited(pid_t child) {
    siginfo_t info{};
    while (waitid(P_PID, static_cast<id_t>(child), &info, WEXITED | WNOHANG | WNOWAIT) != 0) {
        if (errno != EINTR) return true;
    }
    return info.si_pid != 0;
}

int pollTimeout(Clock::duration wait) {
    const auto milliseconds = std::chrono::ceil<std::chrono::milliseconds>(wait).count();
    return static_cast<int>(std::min<decltype(milliseconds)>(milliseconds, INT_MAX));
}

// Standard output as it arrives: first into the memory of the buffer the caller handed in,
// then in blocks mapped from the system, each twice the size of the one before up to a bound,
// so that a short output takes one small block and a long one few. A string grown as the
// output arrives would hold its old and its new copy at every growth, up to twice the output
// at once; the blocks are unmapped one by one as they are copied into the one string of the
// exact size, so the peak is the output and one block. (Blocks from malloc would not do: the
// allocator keeps freed memory of that size for reuse.) What reads the same output again and
// again (the tray's list, every second while its menu is open) hands in the last output, and
// an output that fits there is read in place: no page is mapped, faulted or copied for it.
class OutputBlocks {
  public:
    explicit OutputBlocks(std::string buffer) : head_(std::move(buffer)) {
        // Too small to be worth a read of its own.
        if (head_.capacity() < firstBlock) {
            head_.clear();
            return;
        }
        // Only the part past the last output is written over by the resize.
        head_.resize(head_.capacity());
    }
    ~OutputBlocks() {
        for (const Block& block : blocks_) munmap(block.data, block.capacity);
    }
    OutputBlocks(const OutputBlocks&) = delete;
    OutputBlocks& operator=(const OutputBlocks&) = delete;

    std::size_t size() const { return size_; }

    // Where the next read goes, and how many bytes fit there (at least one).
    std::pair<char*, std::size_t> room() {
        if (size_ < head_.size()) return {head_.data() + size_, head_.size() - size_};
        if (blocks_.empty() || blocks_.back().used == blocks_.back().capacity) {
            const std::size_t capacity =
                blocks_.empty() ? firstBlock : std::min(blocks_.back().capacity * 2, largestBlock);
            void* data =
                mmap(nullptr, capacity, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
            if (data == MAP_FAILED) throw std::bad_alloc();
            blocks_.push_back({static_cast<char*>(data), capacity, 0});
        }
        Block& last = blocks_.back();
        return {last.data + last.used, last.capacity - last.used};
    }

    void filled(std::size_t length) {
        if (blocks_.empty() && size_ < head_.size()) {
            size_ += length;
            return;
        }
        blocks_.back().used += length;
        size_ += length;
    }

    // The first `length` bytes (at most size()) in one string; the blocks are given back.
    std::string take(std::size_t length) {
        std::string output = std::move(head_);
        if (blocks_.empty()) {
            output.resize(length);
        } else {
            // The handed-in buffer was full: what it holds comes first.
            output.reserve(length);
            for (const Block& block : blocks_) {
                output.append(block.data, std::min(block.used, length - output.size()));
                munmap(block.data, block.capacity);
            }
        }
        blocks_.clear();
        size_ = 0;
        return output;
    }

  private:
    static constexpr std::size_t firstBlock = std::size_t{64} << 10;
    static constexpr std::size_t largestBlock = std::size_t{4} << 20;

    struct Block {
        char* data;
        std::size_t capacity;
        std::size_t used;
    };
    // The handed-in buffer at its full capacity; empty when there is none worth reading into.
    std::string head_;
    std::vector<Block> blocks_;
    std::size_t size_ = 0;
};

// The end of standard error: everything is read, so that the child never waits on a full
// pipe, but only the last `cap` bytes are kept.
class ErrorTail {
  public:
    explicit ErrorTail(std::size_t cap) : cap_(cap) {}

    // Reads what the pipe holds now, without waiting; false once it is at its end or broken.
    bool readFrom(int fd) {
        char block[4096];
        for (;;) {
            const ssize_t length = read(fd, block, sizeof block);
            if (length > 0) {
                keep(block, static_cast<std::size_t>(length));
            } else if (length < 0 && errno == EINTR) {
                continue;
            } else {
                return length < 0 && errno == EAGAIN;
            }
        }
    }

    // The last line that holds more than blanks, without its line break.
    std::string lastLine() const {
        const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
        std::size_t end = text_.size();
        while (end > 0 && blank(text_[end - 1])) --end;
        std::size_t start = end;
        while (start > 0 && text_[start - 1] != '\n') --start;
        while (start < end && blank(text_[start])) ++start;
        return text_.substr(start, end - start);
    }

  private:
    void keep(const char* data, std::size_t length) {
        if (length >= cap_) {
            text_.assign(data + length - cap_, cap_);
            return;
        }
        text_.append(data, length);
        if (text_.size() > cap_) text_.erase(0, text_.size() - cap_);
    }

    std::size_t cap_;
    std::string text_;
};

enum class Ending { exited, leftHoldingOutput, pastDeadline, pastCap };

// Reads the child's output (when `outputFd` is open) until the child has exited and the pipe
// is at its end, or a bound is reached; standard error is read from `errorFd` as it comes
// while the child runs, and what it holds once the child has gone (what a process it left
// behind writes there later is not the child's, and is not waited for). The child is left
// unreaped: its zombie keeps its process group's id from being taken by another group until
// the group has been killed.
Ending follow(pid_t child, int& outputFd, int& errorFd, const Limits& limits,
              Clock::time_point deadline, OutputBlocks& output, ErrorTail& errors) {
    int exitFd = exitDescriptor(child);
    bool exited = false;
    Ending ending = Ending::exited;
    for (;;) {
        if (!exited && exitFd < 0) exited = hasExited(child);
        if (exited && outputFd < 0) break;
        const Clock::time_point now = Clock::now();
        if (now >= deadline) {
            ending = Ending::pastDeadline;
            break;
        }
        Clock::duration wait = deadline - now;
        if (exited) wait = std::min<Clock::duration>(wait, drainQuiet);
        if (!exited && exitFd < 0) wait = std::min<Clock::duration>(wait, exitCheckInterval);

        pollfd watched[3] = {};
        nfds_t count = 0;
        if (outputFd >= 0) watched[count++] = {outputFd, POLLIN, 0};
        const nfds_t exitSlot = count;
        if (!exited && exitFd >= 0) watched[count++] = {exitFd, POLLIN, 0};
        const nfds_t errorSlot = count;
        if (!exited && errorFd >= 0) watched[count++] = {errorFd, POLLIN, 0};
        const int ready = poll(watched, count, pollTimeout(wait));
        // Interrupted, or short of kernel memory: look again; the deadline still holds.
        if (ready < 0) continue;
        if (ready == 0 && exited) {
            ending = Ending::leftHoldingOutput;
            break;
        }
        if (exitSlot < count && watched[exitSlot].revents != 0) exited = true;
        if (errorSlot < count && watched[errorSlot].revents != 0 && !errors.readFrom(errorFd)) {
            closeDescriptor(errorFd);
        }
        if (outputFd < 0 || watched[0].revents == 0) continue;

        // Reading one byte past the cap tells a full-sized output from a longer one.
        const auto [room, fits] = output.room();
        const ssize_t length =
            read(outputFd, room, std::min(fits - 1, limits.outputCap - output.size()) + 1);
        if (length > 0) {
            output.filled(static_cast<std::size_t>(length));
            if (output.size() > limits.outputCap) {
                ending = Ending::pastCap;
                break;
            }
        } else if (length == 0 || errno != EINTR) {
            closeDescriptor(outputFd);
        }
    }
    closeDescriptor(exitFd);
    if (errorFd >= 0) errors.readFrom(errorFd);
    closeDescriptor(errorFd);
    return ending;
}

// The child's wait status, reaped; none when it cannot be waited for.
std::optional<int> reap(pid_t child) {
    int status = 0;
    while (waitpid(child, &status, 0) < 0) {
        if (errno != EINTR) return std::nullopt;
    }
    return status;
}

std::string describeDuration(std::chrono::milliseconds duration, const Translator& translator) {
    if (duration.count() % 1000 == 0) {
        return translator.translate(
            // TRANSLATORS: a duration in seconds.
            "%1 s", {std::to_string(duration.count() / 1000)});
    }
    return translator.translate(
        // TRANSLATORS: a duration in milliseconds.
        "%1 ms", {std::to_string(duration.count())});
}

std::string describeSize(std::size_t bytes, const Translator& translator) {
    if (bytes % (std::size_t{1} << 20) == 0) {
        return translator.translate("%1 MiB", {std::to_string(bytes >> 20)});
    }
    if (bytes % (std::size_t{1} << 10) == 0) {
        return translator.translate("%1 KiB", {std::to_string(bytes >> 10)});
    }
    return translator.translate("%1 bytes", {std::to_string(bytes)});
}

std::optional<std::string> failureOf(const std::string& path, Ending ending,
                                     std::optional<int> status, const Limits& limits,
                                     const Translator& translator) {
    switch (ending) {
        case Ending::pastCap:
            return translator.translate(
                // TRANSLATORS: %1 is the tool's path, %2 a size such as "256 MiB".
                "%1 printed more than %2 on standard output",
                {path, describeSize(limits.outputCap, translator)});
        case Ending::pastDeadline:
            return translator.translate(
                // TRANSLATORS: %1 is the tool's path, %2 a duration such as "10 s".
                "%1 ran past its %2 deadline",
                {path, describeDuration(limits.deadline, translator)});
        case Ending::exited:
        case Ending::leftHoldingOutput:
            break;
    }
    if (!status) return translator.translate("%1 could not be waited for", {path});
    if (WIFSIGNALED(*status)) {
        const int signal = WTERMSIG(*status);
        translator.prepareSystemTexts();
        return translator.translate(
            // TRANSLATORS: %1 is the tool's path, %2 the signal's number, %3 its name.
            "%1 was killed by signal %2 (%3)", {path, std::to_string(signal), strsignal(signal)});
    }
    return std::nullopt;
}

}  // namespace

Result run(const std::string& path, const std::vector<std::string>& arguments, bool captureOutput,
           const Translator& translator, const Limits& limits, std::string outputBuffer) {
    Result result;
    const Clock::time_point deadline = Clock::now() + limits.deadline;
    int pipeEnds[2] = {-1, -1};
    int errorEnds[2] = {-1, -1};
    const auto noPipe = [&] {
        const int error = errno;
        for (int& fd : pipeEnds) closeDescriptor(fd);
        for (int& fd : errorEnds) closeDescriptor(fd);
        translator.prepareSystemTexts();
        result.failure = translator.translate(
            // TRANSLATORS: %1 is the tool's path, %2 the system's reason.
            "%1 could not be started: no pipe for its output: %2", {path, std::strerror(error)});
        return result;
    };
    if (captureOutput && pipe2(pipeEnds, O_CLOEXEC) != 0) return noPipe();
    // Only this end is non-blocking: the child writes as it would to a terminal.
    if (pipe2(errorEnds, O_CLOEXEC) != 0 || fcntl(errorEnds[0], F_SETFL, O_NONBLOCK) != 0) {
        return noPipe();
    }

    SpawnSetup setup;
    posix_spawn_file_actions_addopen(&setup.actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&setup.actions, errorEnds[1], STDERR_FILENO);
    if (captureOutput) {
        posix_spawn_file_actions_adddup2(&setup.actions, pipeEnds[1], STDOUT_FILENO);
    } else {
        posix_spawn_file_actions_addopen(&setup.actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    }

    std::vector<char*> argv;
    argv.reserve(arguments.size() + 2);
    argv.push_back(const_cast<char*>(path.c_str()));
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);

    // The forwarded signals wait until the child's group is known to their handler.
    const sigset_t forwarded = forwardedSet();
    sigset_t previousMask;
    pthread_sigmask(SIG_BLOCK, &forwarded, &previousMask);
    pid_t child = 0;
    // Once the program is ending, what it would start is not started.
    const int error = programEnding.load() ? ECANCELED
                                           : posix_spawn(&child, path.c_str(), &setup.actions,
                                                         &setup.attributes, argv.data(), environ);
    if (error == 0) runningGroup.store(child);
    pthread_sigmask(SIG_SETMASK, &previousMask, nullptr);
    closeDescriptor(pipeEnds[1]);
    closeDescriptor(errorEnds[1]);
    if (error != 0) {
        closeDescriptor(pipeEnds[0]);
        closeDescriptor(errorEnds[0]);
        translator.prepareSystemTexts();
        result.failure = translator.translate(
            // TRANSLATORS: %1 is the tool's path, %2 the system's reason.
            "%1 could not be started: %2", {path, std::strerror(error)});
        return result;
    }
    result.started = true;

    OutputBlocks output(std::move(outputBuffer));
    ErrorTail errors(limits.errorTail);
    const Ending ending =
        follow(child, pipeEnds[0], errorEnds[0], limits, deadline, output, errors);
    closeDescriptor(pipeEnds[0]);
    // Processes the child started that no longer hold its output are left running: they were
    // meant to outlive it.
    if (ending != Ending::exited) kill(-child, SIGKILL);
    result.output = output.take(std::min(output.size(), limits.outputCap));
    result.lastErrorLine = errors.lastLine();
    pid_t own = child;
    runningGroup.compare_exchange_strong(own, 0);
    const std::optional<int> status = reap(child);
    if (status && WIFEXITED(*status)) result.exitStatus = WEXITSTATUS(*status);
    result.failure = failureOf(path, ending, status, limits, translator);
    return result;
}

void forwardTerminationSignals() {
    handle(forwardedSignals, endRunningGroupAndReraise, forwardedSet());
}

void endRunningGroupOnTermination(int wakeFd) {
    endingWakeFd.store(wakeFd);
    handle(orderlyEndSignals, endRunningGroupAndWake, forwardedSet());
}

}  // namespace keelbar::Subprocess
