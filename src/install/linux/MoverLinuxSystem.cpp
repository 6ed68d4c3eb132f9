#include "install/linux/MoverLinuxSystem.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <ctime>

#include "install/linux/MoverFiles.h"
#include "install/linux/MoverMounts.h"
#include "install/linux/MoverProcesses.h"
#include "install/posix/MoverTools.h"
#include "install/posix/MoverTranslocation.h"
#include "main/linux/ExecutablePath.h"

namespace keelbar {

namespace {

std::string withoutTrailingSlash(std::string path) {
    while (!path.empty() && path.back() == '/') path.pop_back();
    return path;
}

}  // namespace

std::string MoverLinuxSystem::executablePath() {
    return keelbar::executablePath();
}

std::string MoverLinuxSystem::homeDirectory() {
    if (const char* home = std::getenv("HOME"); home != nullptr && *home == '/') {
        return withoutTrailingSlash(home);
    }
    passwd entry{};
    passwd* found = nullptr;
    char buffer[4096];
    if (::getpwuid_r(::getuid(), &entry, buffer, sizeof buffer, &found) == 0 && found != nullptr) {
        return withoutTrailingSlash(found->pw_dir);
    }
    return {};
}

std::vector<std::string> MoverLinuxSystem::processArguments() {
    return MoverProcesses::arguments();
}

bool MoverLinuxSystem::fileExists(const std::string& path) {
    return MoverFiles::exists(path);
}

bool MoverLinuxSystem::isWritable(const std::string& path) {
    return MoverFiles::isWritable(path);
}

std::optional<std::string> MoverLinuxSystem::moveToTrash(const std::string& path) {
    const char* dataHome = std::getenv("XDG_DATA_HOME");
    const std::string root = dataHome != nullptr && *dataHome == '/'
                                 ? withoutTrailingSlash(dataHome)
                                 : homeDirectory() + "/.local/share";
    return MoverFiles::trash(path, root + "/Trash", std::time(nullptr));
}

std::optional<std::string> MoverLinuxSystem::moveItem(const std::string& from,
                                                      const std::string& to) {
    return MoverFiles::move(from, to);
}

std::optional<std::string> MoverLinuxSystem::copyItem(const std::string& from,
                                                      const std::string& to) {
    return MoverFiles::copy(from, to);
}

std::optional<MountedVolume> MoverLinuxSystem::volume(const std::string& path) {
    return MoverMounts::volumeOf(path);
}

TranslocationAnswers MoverLinuxSystem::translocation(const std::string& library,
                                                     const std::string& bundlePath) {
    return MoverTranslocation::query(library, bundlePath);
}

std::vector<int> MoverLinuxSystem::otherInstances() {
    return MoverProcesses::otherInstances();
}

void MoverLinuxSystem::askToQuit(int processID) {
    MoverProcesses::askToQuit(processID);
}

int MoverLinuxSystem::runTool(const std::string& path, const std::vector<std::string>& arguments) {
    return MoverTools::run(path, arguments);
}

ScriptOutcome MoverLinuxSystem::runPrivilegedScript(const std::string&) {
    return {ScriptOutcome::Kind::notMade, std::nullopt};
}

}  // namespace keelbar
