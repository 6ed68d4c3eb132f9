/*
 * Looks the profile up by UUID at each start, because activation needs its path, and gives up at
 * the first check that fails.
 */
#include "NMConnectionStarter.h"

#include "NMToolOutput.h"

namespace keelbar {

NMConnectionStarter::NMConnectionStarter(NMClient& client) : client_(client) {}

bool NMConnectionStarter::start(const std::string& serviceID) {
    if (!NMToolOutput::isServiceID(serviceID)) return false;
    const auto connection = client_.connection(serviceID);
    if (!connection || !NMToolOutput::isListed(*connection)) return false;
    return client_.activate(connection->path);
}

}  // namespace keelbar
