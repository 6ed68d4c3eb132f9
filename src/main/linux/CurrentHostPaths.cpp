/*
 * Collects the raw values on this Linux system and hands them to resolveHostPaths, which decides
 * the resulting folders. Failed lookups become an empty path or an empty string here, so nothing
 * throws for a missing link or user entry.
 */
#include "main/linux/CurrentHostPaths.h"

#include <pwd.h>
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

}  // namespace

HostPaths currentHostPaths() {
    std::error_code error;
    auto executable = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error) executable.clear();

    const char* home = std::getenv("HOME");
    std::string fromDatabase;
    if (home == nullptr || home[0] != '/') {
        fromDatabase = passwordDatabaseHome();
        // The string is declared outside this block so that the pointer stays valid for the call
        // below.
        home = fromDatabase.c_str();
    }
    return resolveHostPaths({home, std::getenv("XDG_CONFIG_HOME"), std::getenv("XDG_STATE_HOME"),
                             std::getenv("XDG_DATA_HOME"), std::getenv("XDG_RUNTIME_DIR")},
                            std::move(executable));
}

}  // namespace keelbar
