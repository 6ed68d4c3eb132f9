// The program's command line on this host's platform, built without the menu-bar layer: the
// same work as `keelbar --list` and the switching commands, without loading the Qt libraries
// that the one executable links. It shows what the command line costs when only the
// libraries it uses are loaded.

#include <iostream>
#include <string>
#include <vector>

#include "CLI.h"
#include "HostPlatform.h"

int main(int argc, char** argv) {
    if (argc < 2 || !keelbar::CLI::isCommand(argv[1])) {
        std::cerr
            << "usage: keelbar_cli_without_qt --list | --connect|--disconnect|--toggle NAME...\n";
        return 2;
    }
    keelbar::HostPlatform platform;
    const std::vector<std::string> arguments(argv + 2, argv + argc);
    const int status =
        keelbar::CLI::run(argv[1], arguments, platform.services(), std::cout, std::cerr);
    if (!std::cout.flush()) return 1;
    return status;
}
