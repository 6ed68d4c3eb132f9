#pragma once
// Where the user's folders and Keelbar's own files are, resolved once per run from the
// environment by the XDG base-directory rules. An empty path is one that is not known.

#include <filesystem>

#include "main/PrivateFolderChoice.h"
#include "model/FolderTrust.h"

namespace keelbar {

// The environment's values as given, null when unset, and what the system tells of the
// runtime folder they name.
struct HostEnvironment {
    const char* home = nullptr;
    const char* xdgConfigHome = nullptr;
    const char* xdgStateHome = nullptr;
    const char* xdgDataHome = nullptr;
    const char* xdgRuntimeDir = nullptr;
    // The runtime folder, and the `keelbar` folder in it, as lstat sees them; who runs.
    FolderFacts runtimeDirFacts{};
    FolderFacts keelbarInRuntimeFacts{};
    unsigned user = 0;
};

struct HostPaths {
    // The running executable, absolute.
    std::filesystem::path executable;
    std::filesystem::path home;
    // $XDG_CONFIG_HOME, else ~/.config; likewise ~/.local/state and ~/.local/share.
    std::filesystem::path configHome;
    std::filesystem::path stateHome;
    std::filesystem::path dataHome;
    // $XDG_RUNTIME_DIR: private to the user, gone at logout.
    std::filesystem::path runtimeDir;
    // Where the locks and the socket below are kept: `keelbar` in the runtime folder where it
    // is the user's alone, else in the state folder.
    PrivateFolderChoice privateFolder;

    // The lock one switch decision holds across processes, in the private folder.
    std::filesystem::path switchLock() const;
    // When each connection this user's Keelbar saw come up was connected.
    std::filesystem::path connectTimes() const;
    // The XDG autostart entry that opens Keelbar at login.
    std::filesystem::path autostartEntry() const;
    // The user's trash folder.
    std::filesystem::path trash() const;
    // Where the running tray application listens for a later start where there is no session
    // bus, and the lock it holds while it runs, in the private folder.
    std::filesystem::path instanceSocket() const;
    std::filesystem::path instanceLock() const;
    // The icon themes installed with the program: share/icons beside its bin folder, in the
    // build tree as where it is installed.
    std::filesystem::path iconThemes() const;
};

// Relative values count as unset: they would depend on where the process happens to run.
// The private folder is chosen by `choosePrivateFolder` from the facts given.
HostPaths resolveHostPaths(const HostEnvironment& environment, std::filesystem::path executable);

}  // namespace keelbar
