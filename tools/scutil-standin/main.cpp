// The stand-in for the network-configuration tool: answers the program's `--nc` commands from
// a state file and shapes that state with `--standin` commands.

#include <time.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <random>
#include <string>
#include <vector>

#include "tools/scutil-standin/CommandLine.h"
#include "tools/scutil-standin/Execution.h"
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

int fail(const std::string& message) {
    std::cerr << "scutil-standin: " << message << "\n";
    return Execution::failed;
}

}  // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    const auto parsed = CommandLine::parse(arguments);
    if (parsed.help) {
        std::cout << CommandLine::usage();
        return Execution::succeeded;
    }
    if (!parsed.command) {
        std::cerr << "scutil-standin: " << parsed.error << "\n\n" << CommandLine::usage();
        return usageError;
    }

    const auto where = StatePath::resolve(std::getenv("KEELBAR_STANDIN_STATE"),
                                          std::getenv("XDG_STATE_HOME"), std::getenv("HOME"));
    if (where.path.empty()) return fail(where.error);
    StateStore store(where.path);
    // The lock comes before the load because the save below writes back what was loaded; a change
    // made in between would be lost.
    if (auto problem = store.lock()) return fail(*problem);
    auto loaded = store.load();
    // A missing file is a normal first run; any other load failure stops here, before the save
    // could overwrite the file.
    if (!loaded.state && !loaded.absent) {
        return fail(loaded.error + " (the file was left as it is)");
    }
    StandinState state = loaded.absent ? StandinState::demo() : *loaded.state;

    const auto outcome = Execution::execute(*parsed.command, state, uptime(), randomID);
    // A first run saves the demo state even when the command changes nothing, so later runs can
    // load it.
    if (outcome.changed || loaded.absent) {
        // Saved before printing, so a failed save reports its error and not the command's output.
        if (auto problem = store.save(state)) return fail(*problem);
    }
    std::cout << outcome.out << std::flush;
    std::cerr << outcome.err;
    return outcome.exitCode;
}
