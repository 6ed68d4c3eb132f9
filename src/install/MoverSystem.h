#pragma once
// The operating system as the self-installation sees it: files, volumes, processes, tools and
// the privileged script runner. Failing item operations give the failure's description.

#include <optional>
#include <string>
#include <vector>

#include "install/MoverTypes.h"

namespace keelbar {

class MoverSystem {
  public:
    virtual ~MoverSystem() = default;

    // Absolute path of the running executable, empty when unknown.
    virtual std::string executablePath() = 0;
    // The user's home directory, without a trailing "/".
    virtual std::string homeDirectory() = 0;
    virtual std::vector<std::string> processArguments() = 0;

    virtual bool fileExists(const std::string& path) = 0;
    virtual bool isWritable(const std::string& path) = 0;
    // Each gives none on success.
    virtual std::optional<std::string> moveToTrash(const std::string& path) = 0;
    virtual std::optional<std::string> moveItem(const std::string& from, const std::string& to) = 0;
    virtual std::optional<std::string> copyItem(const std::string& from, const std::string& to) = 0;
    // None when the volume cannot be asked about `path`.
    virtual std::optional<MountedVolume> volume(const std::string& path) = 0;
    virtual TranslocationAnswers translocation(const std::string& library,
                                               const std::string& bundlePath) = 0;

    // Process identifiers of the other running instances of this program.
    virtual std::vector<int> otherInstances() = 0;
    virtual void askToQuit(int processID) = 0;
    // Runs the tool sharing our standard streams and gives its exit status, or -1 when it
    // cannot start.
    virtual int runTool(const std::string& path, const std::vector<std::string>& arguments) = 0;
    virtual ScriptOutcome runPrivilegedScript(const std::string& source) = 0;
};

}  // namespace keelbar
