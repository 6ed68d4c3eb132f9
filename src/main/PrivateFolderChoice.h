#pragma once
// Which folder holds Keelbar's switch lock and the single instance's socket and lock: `keelbar`
// in the runtime folder while that folder and the one inside it are the user's alone, else
// `keelbar` in the state folder, which is below the home folder and so the user's. Every
// process of the user decides alike on the same folders, so they all meet in the same place.

#include <filesystem>
#include <optional>
#include <string>

#include "model/FolderTrust.h"
#include "model/Translator.h"

namespace keelbar {

struct PrivateFolderChoice {
    // The folder chosen; empty when neither is known.
    std::filesystem::path folder;
    // Why the runtime folder's was not chosen: the path found wanting and how (none when
    // XDG_RUNTIME_DIR is not set), with its permissions; none when it was chosen.
    struct PassedOver {
        std::filesystem::path path;
        std::optional<FolderFault> fault;
        unsigned mode = 0;

        bool operator==(const PassedOver&) const = default;
    };
    std::optional<PassedOver> passedOver;

    bool operator==(const PrivateFolderChoice&) const = default;
};

// `runtimeDir` and `stateHome` are absolute or empty (unknown); `runtime` is what the system
// tells of the runtime folder, `inside` of the `keelbar` folder in it, which may be missing
// (it is made when first used), and `user` is who runs.
PrivateFolderChoice choosePrivateFolder(const std::filesystem::path& runtimeDir,
                                        const std::filesystem::path& stateHome,
                                        const FolderFacts& runtime, const FolderFacts& inside,
                                        unsigned user);

// The one line that says where the lock and socket are kept instead, and why; none when the
// runtime folder was chosen or there is no folder at all (the lock then says so itself).
std::optional<std::string> privateFolderNotice(const PrivateFolderChoice& choice,
                                               const Translator& translator);

}  // namespace keelbar
