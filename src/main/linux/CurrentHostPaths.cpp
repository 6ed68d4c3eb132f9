#include "main/linux/CurrentHostPaths.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <system_error>

namespace keelbar {

namespace {

std::string passwordDatabaseHome() {
    passwd entry{};
    passwd* found = nullptr;
    char buffer[4096];
    if (::getpwuid_r(::getuid(), &entry, buffer, sizeof buffer, &found) != 0 || found == nullptr) {
        return {};
    }
    // Copied into a string, because pw_dir points into the local buffer.
    return found->pw_dir;
}

FolderFacts factsOf(const std::filesystem::path& path) {
    struct stat status {};
    if (::lstat(path.c_str(), &status) != 0) return {};
    const FolderFacts::Kind kind = S_ISDIR(status.st_mode)   ? FolderFacts::Kind::folder
                                   : S_ISLNK(status.st_mode) ? FolderFacts::Kind::symbolicLink
                                                             : FolderFacts::Kind::other;
    return {kind, status.st_uid, static_cast<unsigned>(status.st_mode & 07777)};
}

// The folders down to `folder` that are missing, made as the base-directory rules ask: for
// the user alone.
void makeFolders(const std::filesystem::path& folder) {
    std::filesystem::path partial;
    for (const std::filesystem::path& part : folder) {
        partial /= part;
        ::mkdir(partial.c_str(), 0700);
    }
}

}  // namespace

HostPaths currentHostPaths() {
    std::error_code error;
    auto executable = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error) executable.clear();

    const char* home = std::getenv("HOME");
    std::string fromDatabase;
    if (home == nullptr || home[0] != '/') {
        fromDatabase = passwordDatabaseHome();
        home = fromDatabase.c_str();
    }
    HostEnvironment environment{home, std::getenv("XDG_CONFIG_HOME"), std::getenv("XDG_STATE_HOME"),
                                std::getenv("XDG_DATA_HOME"), std::getenv("XDG_RUNTIME_DIR")};
    // Looked at as resolved: with a trailing slash, lstat would follow a link.
    const std::filesystem::path runtime = resolveHostPaths(environment, {}).runtimeDir;
    if (!runtime.empty()) {
        environment.runtimeDirFacts = factsOf(runtime);
        environment.keelbarInRuntimeFacts = factsOf(runtime / "keelbar");
    }
    environment.user = ::geteuid();
    return resolveHostPaths(environment, std::move(executable));
}

void makePrivateFolderParent(const HostPaths& paths) {
    // The runtime folder exists whenever it is chosen; the state folder may not be made yet.
    if (paths.privateFolder.passedOver && !paths.stateHome.empty()) makeFolders(paths.stateHome);
}

}  // namespace keelbar
