// The program's entry: a command word as the first argument runs the command line, any other
// start runs the menu-bar application.

#include <iostream>
#include <string>
#include <vector>

#include "main/CLI.h"
#include "main/HostServices.h"
#include "main/MenuBarMode.h"
#include "model/posix/Subprocess.h"

int main(int argc, char** argv) {
    if (argc >= 2 && keelbar::CLI::isCommand(argv[1])) {
        // Interrupting a command also ends the tool it is running.
        keelbar::Subprocess::forwardTerminationSignals();
        keelbar::HostServices host(keelbar::HostServices::Mode::commandLine);
        const std::vector<std::string> arguments(argv + 2, argv + argc);
        const int status = keelbar::CLI::run(argv[1], arguments, host.services(), host.switchLock(),
                                             std::cout, std::cerr);
        if (!std::cout.flush()) {
            std::cerr << "keelbar: could not write the listing to standard output\n";
            return keelbar::CLI::failed;
        }
        return status;
    }
    return keelbar::runMenuBarMode(argc, argv);
}
