/*
 * Chooses between the bare program name and a path for the autostart entry. Folders are compared
 * as normalised text, without touching the file system, so symlinks are not resolved here.
 */
#include "menubar/linux/AutostartProgram.h"

#include <filesystem>

namespace keelbar {

namespace {

// The folder of `file`, compared without a trailing separator.
std::filesystem::path folderOf(const std::string& file) {
    return std::filesystem::path(file).lexically_normal().parent_path();
}

bool sameFolder(const std::filesystem::path& folder, const std::string& other) {
    // The added slash makes parent_path() drop only the empty last part: "/usr/bin" and
    // "/usr/bin/" both give "/usr/bin". An empty folder is refused first, as it would otherwise
    // turn into the root.
    return !other.empty() &&
           folder == std::filesystem::path(other + "/").lexically_normal().parent_path();
}

}  // namespace

AutostartProgram autostartProgram(const ProgramLocation& location,
                                  const ProgramInstallation& installation) {
    AutostartProgram result;
    result.developmentBuild = !location.running.empty() &&
                              sameFolder(folderOf(location.running), installation.buildBinDir);
    // A development build is always named by path, even where PATH would find it.
    if (!result.developmentBuild && location.onPathIsRunning && !location.onPath.empty() &&
        std::filesystem::path(location.onPath).filename() == installation.name &&
        sameFolder(folderOf(location.onPath), installation.binDir)) {
        result.program = installation.name;
        result.byName = true;
        return result;
    }
    result.program = location.started.empty() ? location.running : location.started;
    return result;
}

}  // namespace keelbar
