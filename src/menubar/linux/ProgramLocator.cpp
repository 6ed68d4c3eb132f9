/*
 * Works out how the running program can be named again. The first argument is taken as a path if
 * it holds a slash, else looked up in PATH, and is kept only if it leads to the running
 * executable. The installed name is looked up in PATH separately, and whether it is the same file
 * is reported beside it. Paths keep their symlinks; identity is judged by device and inode.
 */
#include "menubar/linux/ProgramLocator.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <system_error>

namespace keelbar {

namespace {

// stat follows symlinks, so a link and its target count as the same file. An empty path or a
// failed stat gives false, never a match.
bool sameFile(const std::string& one, const std::string& other) {
    struct stat a;
    struct stat b;
    return !one.empty() && !other.empty() && stat(one.c_str(), &a) == 0 &&
           stat(other.c_str(), &b) == 0 && a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// `path` made absolute against the working folder, without resolving symlinks.
std::string absolutePath(const std::filesystem::path& path) {
    std::error_code error;
    const auto full = std::filesystem::absolute(path, error);
    // The normalising works on the text alone: it removes . and .. without looking at the disk,
    // which is what keeps symlinks in the path.
    return error ? std::string() : full.lexically_normal().string();
}

bool isExecutableFile(const std::string& path) {
    struct stat info;
    // The file type is tested as well because folders usually pass the X_OK test too.
    return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
           access(path.c_str(), X_OK) == 0;
}

// The first executable file named `name` in the folders of PATH, as the shell finds it; an
// empty entry stands for the working folder.
std::string searchPath(std::string_view name, const char* pathVariable) {
    if (pathVariable == nullptr || name.empty()) return {};
    std::string_view folders = pathVariable;
    for (;;) {
        const auto colon = folders.find(':');
        const std::string_view folder = folders.substr(0, colon);
        // In /usr/bin::/opt the middle entry is empty and becomes the working folder, which
        // absolutePath then writes out in full.
        const std::filesystem::path candidate =
            std::filesystem::path(folder.empty() ? std::string_view(".") : folder) / name;
        if (isExecutableFile(candidate.string())) return absolutePath(candidate);
        // Checked after the candidate, so that the last folder, which no colon follows, is still
        // tried.
        if (colon == std::string_view::npos) return {};
        folders.remove_prefix(colon + 1);
    }
}

}  // namespace

ProgramLocation locateProgram(const char* argv0, const std::string& running,
                              const char* pathVariable, std::string_view name) {
    ProgramLocation location;
    location.running = running;
    if (argv0 != nullptr && *argv0 != '\0') {
        const std::string_view word = argv0;
        location.started = word.find('/') != std::string_view::npos
                               ? absolutePath(std::filesystem::path(word))
                               : searchPath(word, pathVariable);
        // The first argument is whatever the starter passed, and removing .. by text can lead
        // elsewhere when the folder before it is a symlink. A path that is not the running file is
        // therefore dropped.
        if (!sameFile(location.started, running)) location.started.clear();
    }
    location.onPath = searchPath(name, pathVariable);
    // A file found under the name is kept in onPath even when it is another program, so callers
    // must look at this flag before using the name.
    location.onPathIsRunning = sameFile(location.onPath, running);
    return location;
}

ProgramLocation locateRunningProgram(const std::string& running, std::string_view name) {
    // The arguments, each ended by a zero byte; the first is the one the program was started by.
    std::string first;
    std::ifstream arguments("/proc/self/cmdline", std::ios::binary);
    // If the file cannot be read, first stays empty: started is then left empty, while the search
    // by name still runs.
    std::getline(arguments, first, '\0');
    return locateProgram(first.c_str(), running, std::getenv("PATH"), name);
}

std::string buildTreeBinDir(const std::string& running, std::string_view markerFromBinDir) {
    if (running.empty()) return {};
    std::error_code error;
    const std::filesystem::path folder = std::filesystem::path(running).parent_path();
    // The marker is looked for beside the path as given, and symlinks are resolved only once it is
    // found. The error argument makes a failed check give an empty result, not an exception.
    if (!std::filesystem::is_regular_file(folder / markerFromBinDir, error)) return {};
    const std::filesystem::path resolved = std::filesystem::canonical(folder, error);
    return error ? std::string() : resolved.string();
}

}  // namespace keelbar
