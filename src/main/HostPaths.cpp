#include "main/HostPaths.h"

#include <string>

namespace keelbar {

namespace {

namespace fs = std::filesystem;

// The root keeps its slash: "///" becomes "/", not an empty path that would read as unknown.
fs::path absolute(const char* value) {
    if (value == nullptr || value[0] != '/') return {};
    // "/home/u/" names the same folder as "/home/u".
    std::string path(value);
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    return path;
}

fs::path under(const fs::path& folder, const fs::path& relative) {
    // Joining to an empty folder would give a relative path, resolved against the working
    // directory.
    return folder.empty() ? fs::path() : folder / relative;
}

fs::path xdgFolder(const char* variable, const fs::path& home, const char* fallback) {
    const fs::path set = absolute(variable);
    return set.empty() ? under(home, fallback) : set;
}

}  // namespace

fs::path HostPaths::switchLock() const {
    return under(privateFolder.folder, "switch.lock");
}

fs::path HostPaths::connectTimes() const {
    return under(stateHome, "keelbar/connect-times");
}

fs::path HostPaths::autostartEntry() const {
    return under(configHome, "autostart/keelbar.desktop");
}

fs::path HostPaths::trash() const {
    return under(dataHome, "Trash");
}

fs::path HostPaths::instanceSocket() const {
    return under(privateFolder.folder, "instance.socket");
}

fs::path HostPaths::instanceLock() const {
    return under(privateFolder.folder, "instance.lock");
}

fs::path HostPaths::iconThemes() const {
    if (executable.empty()) return {};
    // Two parents up from the file: "/opt/k/bin/keelbar" gives "/opt/k/share/icons".
    return (executable.parent_path().parent_path() / "share" / "icons").lexically_normal();
}

HostPaths resolveHostPaths(const HostEnvironment& environment, fs::path executable) {
    HostPaths paths;
    paths.executable = executable.is_absolute() ? std::move(executable) : fs::path();
    paths.home = absolute(environment.home);
    paths.configHome = xdgFolder(environment.xdgConfigHome, paths.home, ".config");
    paths.stateHome = xdgFolder(environment.xdgStateHome, paths.home, ".local/state");
    paths.dataHome = xdgFolder(environment.xdgDataHome, paths.home, ".local/share");
    paths.runtimeDir = absolute(environment.xdgRuntimeDir);
    paths.privateFolder =
        choosePrivateFolder(paths.runtimeDir, paths.stateHome, environment.runtimeDirFacts,
                            environment.keelbarInRuntimeFacts, environment.user);
    return paths;
}

}  // namespace keelbar
