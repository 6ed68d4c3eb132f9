#include "HostPlatform.h"

#include <filesystem>

#include "ExecutablePath.h"
#include "ProcessToolRunner.h"
#include "ToolConnectionStarter.h"

namespace keelbar {

HostPlatform::HostPlatform()
    : tool_(std::make_unique<ProcessToolRunner>(toolPath())),
      starter_(std::make_unique<ToolConnectionStarter>(toolPath())) {}

ServiceContext HostPlatform::services() {
    return {*tool_, *starter_, uptime_, clock_};
}

std::string HostPlatform::toolPath() {
    // A build configured with a tool runs exactly that tool; otherwise the stand-in that is
    // built and installed beside the executable.
    const std::string configured = KEELBAR_SCUTIL;
    if (!configured.empty()) return configured;
    const std::filesystem::path executable = executablePath();
    return (executable.parent_path() / KEELBAR_STANDIN_FROM_BINDIR).lexically_normal().string();
}

}  // namespace keelbar
