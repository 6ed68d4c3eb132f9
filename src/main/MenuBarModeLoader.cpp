#include <dlfcn.h>

#include <filesystem>
#include <iostream>

#include "main/MenuBarMode.h"
#include "main/MenuBarModule.h"
#include "main/linux/CurrentHostPaths.h"

namespace keelbar {

int runMenuBarMode(int argc, char** argv) {
    // The module lies beside the executable, in the build tree and when installed alike.
    const std::filesystem::path executable = currentHostPaths().executable;
    const std::string module =
        (executable.parent_path() / KEELBAR_MODULE_FROM_BINDIR).lexically_normal().string();
    void* handle = dlopen(module.c_str(), RTLD_NOW | RTLD_LOCAL);
    void* entry = handle ? dlsym(handle, menuBarModuleEntry) : nullptr;
    if (!entry) {
        std::cerr << "keelbar: cannot load the menu-bar application from " << module << ": "
                  << dlerror() << "\n";
        return 1;
    }
    return reinterpret_cast<decltype(&keelbar_menu_bar_main)>(entry)(argc, argv);
}

}  // namespace keelbar
