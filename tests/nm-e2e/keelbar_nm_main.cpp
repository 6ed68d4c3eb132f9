// The command line of a build that switches NetworkManager's VPNs: the program's own command
// line over the NetworkManager back end, for the test against a real NetworkManager.

#include <cstdlib>
#include <iostream>
#include <string>
#include <vector>

#include "CLI.h"
#include "FlockSwitchLock.h"
#include "NetworkManagerBackend.h"
#include "SystemClock.h"

int main(int argc, char** argv) {
    if (argc < 2 || !keelbar::CLI::isCommand(argv[1])) {
        std::cerr << "usage: keelbar-nm --list | --connect|--disconnect|--toggle NAME...\n";
        return 2;
    }
    // Long enough for NetworkManager's first answer, so that a listing is right at once.
    keelbar::NetworkManagerBackend backend(
        keelbar::NetworkManagerBackend::defaults(keelbar::Seconds(2.5)));
    keelbar::SystemClock clock;
    keelbar::FlockSwitchLock lock(
        keelbar::FlockSwitchLock::defaultPath(std::getenv("XDG_RUNTIME_DIR"), std::getenv("HOME")));
    const std::vector<std::string> arguments(argv + 2, argv + argc);
    const int status =
        keelbar::CLI::run(argv[1], arguments, {backend, clock}, lock, std::cout, std::cerr);
    if (!std::cout.flush()) return 1;
    return status;
}
