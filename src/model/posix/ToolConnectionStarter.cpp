/*
 * Blocks until the tool ends or reaches its limits, then reduces the outcome to yes or no.
 */
#include "model/posix/ToolConnectionStarter.h"

namespace keelbar {

bool ToolConnectionStarter::start(const std::string& serviceID) {
    const Subprocess::Result result =
        Subprocess::run(path_, {"--nc", "start", serviceID}, false, unshownFailures_, limits_);
    return !result.failure && result.exitStatus == 0;
}

}  // namespace keelbar
