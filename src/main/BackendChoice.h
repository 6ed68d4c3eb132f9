#pragma once
// Which back end a run uses: the environment's KEELBAR_BACKEND (networkmanager, tool, demo),
// else the build's default; a build configured with a tool path always runs that tool.

#include <optional>
#include <string>

#include "model/Translator.h"

namespace keelbar {

struct BackendChoice {
    enum class Kind { networkManager, tool, demo };

    Kind kind = Kind::networkManager;
    // The tool to run, for the tool back end.
    std::string toolPath;
    // Set when the environment asks for something this build cannot do; then nothing runs.
    std::optional<std::string> error;

    bool operator==(const BackendChoice&) const = default;
};

// `configuredTool` is the build's tool path (empty when none), `buildDefault` the back end
// it uses when the environment names none ("networkmanager" or "demo"), `hasNetworkManager`
// whether it holds the NetworkManager back end; `requested` and `requestedTool` are
// KEELBAR_BACKEND and KEELBAR_SCUTIL, null when unset; `translator` words the error.
BackendChoice chooseBackend(const std::string& configuredTool, const std::string& buildDefault,
                            bool hasNetworkManager, const char* requested,
                            const char* requestedTool, const Translator& translator);

}  // namespace keelbar
