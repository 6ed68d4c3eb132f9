/*
 * Hands the self-installation's requests to the free functions for files, mounts, processes, tools
 * and translocation, and adds what those take as arguments but don't hold: the trash folder, the
 * current time and the translator. The executable and home paths are returned as the constructor
 * received them. No method changes a member, so calls need no order among themselves. The
 * translator is kept by reference and must outlive this object.
 */
#include "install/linux/MoverLinuxSystem.h"

#include <ctime>

#include "install/linux/MoverFiles.h"
#include "install/linux/MoverMounts.h"
#include "install/linux/MoverProcesses.h"
#include "install/posix/MoverTools.h"
#include "install/posix/MoverTranslocation.h"

namespace keelbar {

std::string MoverLinuxSystem::executablePath() {
    return executable_.string();
}

std::string MoverLinuxSystem::homeDirectory() {
    return home_.string();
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
    // An empty trash path means there is nowhere to move the item, so it stays in place and the
    // caller gets a worded reason.
    if (trash_.empty()) return translator_.translate("There is no trash folder: HOME is not set.");
    // The clock is read here, so that the file operation takes its date as a plain argument.
    return MoverFiles::trash(path, trash_.string(), std::time(nullptr), translator_);
}

std::optional<std::string> MoverLinuxSystem::moveItem(const std::string& from,
                                                      const std::string& to) {
    return MoverFiles::move(from, to, translator_);
}

std::optional<std::string> MoverLinuxSystem::copyItem(const std::string& from,
                                                      const std::string& to) {
    return MoverFiles::copy(from, to, translator_);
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

// The script goes unread and starts no process: whatever is passed, the answer is the same.
ScriptOutcome MoverLinuxSystem::runPrivilegedScript(const std::string&) {
    return {ScriptOutcome::Kind::notMade, std::nullopt};
}

}  // namespace keelbar
