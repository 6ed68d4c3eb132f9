/*
 * Refuses the menu-bar mode: names the command words on standard error and returns 1.
 */
#include <iostream>

#include "MenuBarMode.h"

namespace keelbar {

int runMenuBarMode(int, char**) {
    std::cerr << "keelbar: the menu-bar mode is not built yet; use --list, --connect, "
                 "--disconnect or --toggle\n";
    return 1;
}

}  // namespace keelbar
