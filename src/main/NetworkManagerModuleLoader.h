#pragma once
// Opens the NetworkManager module, and with it libsystemd, and makes its back end: done only
// for a run that chose NetworkManager.

#include <memory>
#include <string>
#include <variant>

#include "model/Translator.h"
#include "model/VPNBackend.h"
#include "model/linux/NetworkManagerModule.h"

namespace keelbar {

// The back end, or why there is none, worded by `translator` for the user: the module at
// `modulePath` missing or unloadable (with the dynamic loader's reason), or the back end not
// made. The module stays loaded for the rest of the process.
std::variant<std::unique_ptr<VPNBackend>, std::string> loadNetworkManagerBackend(
    const std::string& modulePath, NetworkManagerModuleArguments& arguments,
    const Translator& translator);

}  // namespace keelbar
