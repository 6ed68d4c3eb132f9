/*
 * Discards the tool's output, and a tool that could not be started counts as a refusal.
 */
#include "ToolConnectionStarter.h"

#include "Subprocess.h"

namespace keelbar {

bool ToolConnectionStarter::start(const std::string& serviceID) {
    const Subprocess::Result result = Subprocess::run(path_, {"--nc", "start", serviceID}, false);
    return result.started && result.exitStatus == 0;
}

}  // namespace keelbar
