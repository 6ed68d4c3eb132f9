#include "main/PrivateFolderChoice.h"

namespace keelbar {

namespace {

namespace fs = std::filesystem;

}  // namespace

PrivateFolderChoice choosePrivateFolder(const fs::path& runtimeDir, const fs::path& stateHome,
                                        const FolderFacts& runtime, const FolderFacts& inside,
                                        unsigned user) {
    const fs::path fallback = stateHome.empty() ? fs::path() : stateHome / "keelbar";
    if (runtimeDir.empty()) return {fallback, PrivateFolderChoice::PassedOver{}};
    if (const std::optional<FolderFault> fault = folderFault(runtime, user)) {
        return {fallback, PrivateFolderChoice::PassedOver{runtimeDir, fault, runtime.mode}};
    }
    const fs::path keelbar = runtimeDir / "keelbar";
    // Missing, it is made private when first used.
    if (inside.kind == FolderFacts::Kind::missing) return {keelbar, std::nullopt};
    if (const std::optional<FolderFault> fault = folderFault(inside, user)) {
        return {fallback, PrivateFolderChoice::PassedOver{keelbar, fault, inside.mode}};
    }
    return {keelbar, std::nullopt};
}

std::optional<std::string> privateFolderNotice(const PrivateFolderChoice& choice,
                                               const Translator& translator) {
    if (!choice.passedOver || choice.folder.empty()) return std::nullopt;
    const std::string kept = choice.folder.string();
    const std::string path = choice.passedOver->path.string();
    if (!choice.passedOver->fault) {
        return translator.translate(
            // TRANSLATORS: XDG_RUNTIME_DIR is the name of an environment variable; %1 is a
            // folder's path.
            "keelbar: XDG_RUNTIME_DIR is not set; the switch lock and the tray's socket are kept "
            "in %1 instead",
            {kept});
    }
    switch (*choice.passedOver->fault) {
        case FolderFault::missing:
            return translator.translate(
                // TRANSLATORS: %1 and %2 are folders' paths.
                "keelbar: the folder %1 does not exist; the switch lock and the tray's socket "
                "are kept in %2 instead",
                {path, kept});
        case FolderFault::symbolicLink:
            return translator.translate(
                // TRANSLATORS: %1 and %2 are folders' paths.
                "keelbar: the folder %1 is a symbolic link; the switch lock and the tray's "
                "socket are kept in %2 instead",
                {path, kept});
        case FolderFault::notAFolder:
            return translator.translate(
                // TRANSLATORS: %1 is a path that should be a folder, %2 a folder's path.
                "keelbar: %1 is not a folder; the switch lock and the tray's socket are kept in "
                "%2 instead",
                {path, kept});
        case FolderFault::foreignOwner:
            return translator.translate(
                // TRANSLATORS: %1 and %2 are folders' paths.
                "keelbar: the folder %1 belongs to another user; the switch lock and the tray's "
                "socket are kept in %2 instead",
                {path, kept});
        case FolderFault::openToOthers:
            return translator.translate(
                // TRANSLATORS: %1 and %3 are folders' paths, %2 the first one's permissions in
                // octal, such as 0777; it must be 0700.
                "keelbar: the folder %1 is open to other users (mode %2); the switch lock and "
                "the tray's socket are kept in %3 instead",
                {path, octalMode(choice.passedOver->mode), kept});
    }
    return std::nullopt;
}

}  // namespace keelbar
