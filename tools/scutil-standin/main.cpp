// The stand-in for the network-configuration tool: answers the program's `--nc` commands from
// a state file and shapes that state with `--standin` commands. It runs at every refresh of
// the program, so it prints with plain writes rather than through the iostreams.

#include <fcntl.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "tools/scutil-standin/CommandLine.h"
#include "tools/scutil-standin/Invocation.h"
#include "tools/scutil-standin/StatePath.h"
#include "tools/scutil-standin/StateStore.h"

namespace {

using namespace keelbar::standin;

constexpr int usageError = 2;

// Seconds on the monotonic clock, which wall-clock changes don't set back; 12 s and 500000000 ns
// give 12.5.
double uptime() {
    timespec now{};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

// A random (version 4) identifier in upper case.
std::string randomID() {
    std::random_device source;
    // Unsigned elements rather than chars match what %02X expects below.
    std::array<unsigned, 16> bytes{};
    for (auto& byte : bytes) byte = source() & 0xFFu;
    // Sets the version digit to 4: AB becomes 4B.
    bytes[6] = (bytes[6] & 0x0Fu) | 0x40u;
    // Sets the top two bits to 10: FF becomes BF.
    bytes[8] = (bytes[8] & 0x3Fu) | 0x80u;
    std::string id;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        // Hyphens before these bytes give the 8-4-4-4-12 digits that isServiceID accepts.
        if (i == 4 || i == 6 || i == 8 || i == 10) id += '-';
        std::array<char, 3> hex{};
        std::snprintf(hex.data(), hex.size(), "%02X", bytes[i]);
        id += hex.data();
    }
    return id;
}

void print(int descriptor, std::string_view text) {
    while (!text.empty()) {
        const ssize_t count = ::write(descriptor, text.data(), text.size());
        if (count < 0 && errno == EINTR) continue;
        if (count <= 0) return;
        text.remove_prefix(static_cast<std::size_t>(count));
    }
}

// A long list written into a pipe of the usual 64 KiB would wait for the reader at every
// 64 KiB, two context switches each time; a pipe that holds it (up to the 1 MiB an
// unprivileged process may ask for) takes it in one write. Where standard output is no pipe,
// or the system refuses, it stays as it is.
void makeRoomFor(std::size_t size) {
    constexpr std::size_t usualPipe = std::size_t{64} << 10;
    constexpr std::size_t largestPipe = std::size_t{1} << 20;
    if (size <= usualPipe) return;
    ::fcntl(STDOUT_FILENO, F_SETPIPE_SZ, static_cast<int>(std::min(size, largestPipe)));
}

int fail(const std::string& message) {
    print(STDERR_FILENO, "scutil-standin: " + message + "\n");
    return Execution::failed;
}

}  // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    const auto parsed = CommandLine::parse(arguments);
    if (parsed.help) {
        print(STDOUT_FILENO, CommandLine::usage());
        return Execution::succeeded;
    }
    if (!parsed.command) {
        print(STDERR_FILENO, "scutil-standin: " + parsed.error + "\n\n" + CommandLine::usage());
        return usageError;
    }

    const auto where = StatePath::resolve(std::getenv("KEELBAR_STANDIN_STATE"),
                                          std::getenv("XDG_STATE_HOME"), std::getenv("HOME"));
    if (where.path.empty()) return fail(where.error);
    StateStore store(where.path);
    if (auto problem = store.lock()) return fail(*problem);
    const auto read = store.read();
    if (!read.text && !read.absent) return fail(read.error + " (the file was left as it is)");

    std::optional<std::string_view> text;
    if (read.text) text = *read.text;
    const auto result =
        Invocation::perform(*parsed.command, text, store.path(), uptime(), randomID);
    if (result.written) {
        if (auto problem = store.write(*result.written)) return fail(*problem);
    }
    makeRoomFor(result.out.size());
    print(STDOUT_FILENO, result.out);
    print(STDERR_FILENO, result.err);
    return result.exitCode;
}
