/*
 * Builds the candidate plugin paths from the environment, the built-in folder and the executable's
 * folder, and stops at the first that is a file.
 */
#include "main/linux/PlatformPluginCheck.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>

#include "main/PlatformPlugins.h"

namespace keelbar {

namespace {

// stat follows links, so a link to a regular file counts; a folder or dangling link does not.
bool isFile(const std::string& path) {
    struct stat status;
    return stat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode);
}

}  // namespace

bool platformPluginInstalled(const std::vector<std::string>& platforms,
                             const std::string& executableFolder) {
    const auto paths = platformPluginPaths(
        platforms, {std::getenv("QT_PLUGIN_PATH"), std::getenv("QT_QPA_PLATFORM_PLUGIN_PATH"),
                    KEELBAR_QT_PLUGIN_FOLDER, executableFolder});
    return std::any_of(paths.begin(), paths.end(), isFile);
}

}  // namespace keelbar
