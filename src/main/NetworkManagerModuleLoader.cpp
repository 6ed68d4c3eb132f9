#include "main/NetworkManagerModuleLoader.h"

#include <dlfcn.h>

#include <string_view>

namespace keelbar {

std::variant<std::unique_ptr<VPNBackend>, std::string> loadNetworkManagerBackend(
    const std::string& modulePath, NetworkManagerModuleArguments& arguments,
    const Translator& translator) {
    // Never closed: the back end's code and its worker thread's live in it.
    void* handle = dlopen(modulePath.c_str(), RTLD_NOW | RTLD_LOCAL);
    void* entry = handle ? dlsym(handle, networkManagerModuleEntry) : nullptr;
    if (!entry) {
        const char* error = dlerror();
        std::string_view why = error != nullptr ? error : "";
        // The loader names the file first; the message names it already.
        if (why.starts_with(modulePath + ": ")) why.remove_prefix(modulePath.size() + 2);
        return translator.translate(
            // TRANSLATORS: %1 is the module's path, %2 the dynamic loader's reason.
            "cannot load the NetworkManager back end from %1: %2", {modulePath, why});
    }
    std::unique_ptr<VPNBackend> backend(
        reinterpret_cast<decltype(&keelbar_networkmanager_backend)>(entry)(arguments));
    if (!backend) return translator.translate("the NetworkManager back end could not be started");
    return backend;
}

}  // namespace keelbar
