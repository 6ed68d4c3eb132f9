// The command line of a build that switches NetworkManager's VPNs: the program's own command
// line over the NetworkManager seams, for the test against a real NetworkManager.

#include <iostream>
#include <string>
#include <vector>

#include "CLI.h"
#include "MonotonicUptimeClock.h"
#include "NMConnectionStarter.h"
#include "NMToolRunner.h"
#include "SDBusNMClient.h"
#include "SystemClock.h"

int main(int argc, char** argv) {
    if (argc < 2 || !keelbar::CLI::isCommand(argv[1])) {
        std::cerr << "usage: keelbar-nm --list | --connect|--disconnect|--toggle NAME...\n";
        return 2;
    }
    keelbar::SDBusNMClient client(keelbar::SDBusNMClient::systemBusAddress());
    keelbar::NMToolRunner tool(client);
    keelbar::NMConnectionStarter starter(client);
    keelbar::MonotonicUptimeClock uptime;
    keelbar::SystemClock clock;
    const std::vector<std::string> arguments(argv + 2, argv + argc);
    const int status =
        keelbar::CLI::run(argv[1], arguments, {tool, starter, uptime, clock}, std::cout, std::cerr);
    if (!std::cout.flush()) return 1;
    return status;
}
