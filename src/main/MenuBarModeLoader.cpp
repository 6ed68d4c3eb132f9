#include <dlfcn.h>
#include <unistd.h>

#include <filesystem>

#include "main/HostServices.h"
#include "main/MenuBarMode.h"
#include "main/MenuBarModule.h"
#include "main/linux/CurrentHostPaths.h"
#include "model/posix/FileOutput.h"

namespace keelbar {

int runMenuBarMode(int argc, char** argv) {
    // The module lies beside the executable, in the build tree and when installed alike.
    const std::filesystem::path executable = currentHostPaths().executable;
    const std::string module =
        (executable.parent_path() / KEELBAR_MODULE_FROM_BINDIR).lexically_normal().string();
    void* handle = dlopen(module.c_str(), RTLD_NOW | RTLD_LOCAL);
    void* entry = handle ? dlsym(handle, menuBarModuleEntry) : nullptr;
    if (!entry) {
        const char* why = dlerror();
        FileOutput(STDERR_FILENO)
            .write(makeHostTranslator(executable)
                       ->translate(
                           // TRANSLATORS: %1 is the module's path, %2 the dynamic loader's reason.
                           "keelbar: cannot load the tray application from %1: %2",
                           {module, why != nullptr ? why : ""}) +
                   '\n');
        return 1;
    }
    return reinterpret_cast<decltype(&keelbar_menu_bar_main)>(entry)(argc, argv);
}

}  // namespace keelbar
