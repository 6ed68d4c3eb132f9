// The program's entry: a command word as the first argument runs the command line, any other
// start runs the menu-bar application.

#include <iostream>
#include <string>
#include <vector>

#include "CLI.h"
#include "HostPlatform.h"
#include "MenuBarMode.h"

int main(int argc, char** argv) {
    if (argc >= 2 && keelbar::CLI::isCommand(argv[1])) {
        keelbar::HostPlatform platform;
        const std::vector<std::string> arguments(argv + 2, argv + argc);
        const int status =
            keelbar::CLI::run(argv[1], arguments, platform.services(), std::cout, std::cerr);
        if (!std::cout.flush()) {
            std::cerr << "keelbar: could not write the listing to standard output\n";
            return 1;
        }
        return status;
    }
    return keelbar::runMenuBarMode(argc, argv);
}
