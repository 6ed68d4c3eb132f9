#pragma once
// The entry of the menu-bar module: the executable loads the module and calls this only when
// it runs as a menu-bar application, so command-line runs never load the desktop toolkit.

extern "C" int keelbar_menu_bar_main(int argc, char** argv);

namespace keelbar {

inline constexpr const char* menuBarModuleEntry = "keelbar_menu_bar_main";

}  // namespace keelbar
