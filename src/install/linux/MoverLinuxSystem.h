#pragma once
// The self-installation's system on Linux: /proc for the program and its instances, the
// freedesktop.org trash, statvfs and mountinfo for volumes, posix_spawn for tools. There is
// no privileged script runner here.

#include <filesystem>

#include "install/MoverSystem.h"
#include "model/Translator.h"

namespace keelbar {

class MoverLinuxSystem : public MoverSystem {
  public:
    // The running executable, the home folder and the trash folder, as the host knows them;
    // `translator` words the failures.
    MoverLinuxSystem(std::filesystem::path executable, std::filesystem::path home,
                     std::filesystem::path trash, const Translator& translator)
        : executable_(std::move(executable)),
          home_(std::move(home)),
          trash_(std::move(trash)),
          translator_(translator) {}

    std::string executablePath() override;
    std::string homeDirectory() override;
    std::vector<std::string> processArguments() override;

    bool fileExists(const std::string& path) override;
    bool isWritable(const std::string& path) override;
    std::optional<std::string> moveToTrash(const std::string& path) override;
    std::optional<std::string> moveItem(const std::string& from, const std::string& to) override;
    std::optional<std::string> copyItem(const std::string& from, const std::string& to) override;
    std::optional<MountedVolume> volume(const std::string& path) override;
    TranslocationAnswers translocation(const std::string& library,
                                       const std::string& bundlePath) override;

    std::vector<int> otherInstances() override;
    void askToQuit(int processID) override;
    int runTool(const std::string& path, const std::vector<std::string>& arguments) override;
    ScriptOutcome runPrivilegedScript(const std::string& source) override;

  private:
    std::filesystem::path executable_;
    std::filesystem::path home_;
    std::filesystem::path trash_;
    const Translator& translator_;
};

}  // namespace keelbar
