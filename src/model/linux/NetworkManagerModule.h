#pragma once
// The entry of the NetworkManager module: the executable opens the module, and with it
// libsystemd, only when a run chooses NetworkManager, so that the tool and demo back ends and
// runs that print only the usage or version load neither.

#include <filesystem>
#include <functional>
#include <string>

#include "model/Clock.h"
#include "model/DebugLog.h"
#include "model/SecretPrompt.h"
#include "model/Translator.h"
#include "model/VPNBackend.h"

namespace keelbar {

// What the back end is made with; the production values of everything else are the module's.
struct NetworkManagerModuleArguments {
    // How long the first read may wait for NetworkManager's first answer.
    Seconds firstReadWait;
    // For one command: every read and switch waits for NetworkManager's answer.
    bool synchronous;
    // Where the moments VPN connections came up are shared.
    std::filesystem::path connectTimes;
    // With a prompt, the back end registers a secret agent under `agentIdentifier` that asks
    // through it, running the asking where `post` puts it.
    SecretPrompt* prompt;
    std::function<void(std::function<void()>)> post;
    std::string agentIdentifier;
    // Both outlive the back end.
    const Translator& translator;
    DebugLog& log;
};

inline constexpr const char* networkManagerModuleEntry = "keelbar_networkmanager_backend";

}  // namespace keelbar

// A new back end over the system bus, owned by the caller (the module is never closed); null
// when it could not be made (no memory, no thread for its worker). It never throws.
extern "C" keelbar::VPNBackend* keelbar_networkmanager_backend(
    keelbar::NetworkManagerModuleArguments& arguments);
