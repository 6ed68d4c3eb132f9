/*
 * Chooses at build time between talking to NetworkManager over the system bus and running a tool
 * as a process. Either way the constructor fills the tool runner and the starter, which services()
 * then hands out with the two clocks.
 */
#include "HostPlatform.h"

#if KEELBAR_NETWORKMANAGER
#include "NMConnectionStarter.h"
#include "NMToolRunner.h"
#include "SDBusNMClient.h"
#else
#include <filesystem>

#include "ExecutablePath.h"
#include "ProcessToolRunner.h"
#include "ToolConnectionStarter.h"
#endif

namespace keelbar {

#if KEELBAR_NETWORKMANAGER

HostPlatform::HostPlatform() {
    const auto client = std::make_shared<SDBusNMClient>(SDBusNMClient::systemBusAddress());
    // Runner and starter get only a reference to the client; backend_ is declared before them, so
    // it is destroyed after them.
    backend_ = client;
    tool_ = std::make_unique<NMToolRunner>(*client);
    starter_ = std::make_unique<NMConnectionStarter>(*client);
}

#else

namespace {

// A build configured with a tool runs exactly that tool; otherwise the stand-in that is
// built and installed beside the executable.
std::string toolPath() {
    const std::string configured = KEELBAR_SCUTIL;
    if (!configured.empty()) return configured;
    const std::filesystem::path executable = executablePath();
    // From /opt/k/bin/app, a relative part of ../lib/x would give /opt/k/lib/x.
    return (executable.parent_path() / KEELBAR_STANDIN_FROM_BINDIR).lexically_normal().string();
}

}  // namespace

HostPlatform::HostPlatform()
    : tool_(std::make_unique<ProcessToolRunner>(toolPath())),
      starter_(std::make_unique<ToolConnectionStarter>(toolPath())) {}

#endif

HostPlatform::~HostPlatform() = default;

ServiceContext HostPlatform::services() {
    return {*tool_, *starter_, uptime_, clock_};
}

}  // namespace keelbar
