/*
 * Maps a command line onto NetworkManager queries made through client_. run() checks the shape of
 * the arguments and the identifier, then hands over to list(), status() or stop(). Each of these
 * reads the active connections afresh and narrows them to VPNs, so nothing is remembered between
 * commands.
 */
#include "NMToolRunner.h"

#include "NMToolOutput.h"

namespace keelbar {

namespace {

// The active VPN connections: only these may answer for a listed profile.
std::vector<NMActiveConnection> activeVPNs(std::vector<NMActiveConnection> active) {
    // The list was passed by value, so erasing here leaves the caller's own list whole.
    std::erase_if(active, [](const NMActiveConnection& connection) {
        return !NMToolOutput::isVPNType(connection.type);
    });
    return active;
}

// D-Bus has no null object path; "/" stands for "no object" and must not be queried.
bool hasConfig(const std::string& path) {
    return !path.empty() && path != "/";
}

}  // namespace

NMToolRunner::NMToolRunner(NMClient& client) : client_(client) {}

std::string NMToolRunner::run(const std::vector<std::string>& arguments) {
    if (arguments.size() == 2 && arguments[0] == "--nc" && arguments[1] == "list") return list();
    if (arguments.size() != 3 || arguments[0] != "--nc") return {};
    // Checked before any query, so a malformed identifier never reaches the bus.
    if (!NMToolOutput::isServiceID(arguments[2])) return {};
    if (arguments[1] == "status") return status(arguments[2]);
    if (arguments[1] == "stop") stop(arguments[2]);
    return {};
}

std::string NMToolRunner::list() {
    const auto connections = client_.connections();
    if (!connections) return {};
    const auto active = client_.activeConnections();
    if (!active) return {};
    return NMToolOutput::renderList(*connections, activeVPNs(*active));
}

std::string NMToolRunner::status(const std::string& serviceID) {
    const auto active = client_.activeConnections();
    if (!active) return {};
    const auto mine = NMToolOutput::activeFor(serviceID, activeVPNs(*active));
    std::vector<std::string> addresses;
    if (mine && mine->state == NMActiveState::activated && hasConfig(mine->ip4Config)) {
        // A failed address query still leaves a status to render, only without addresses.
        addresses = client_.ipv4Addresses(mine->ip4Config).value_or(std::vector<std::string>{});
    }
    return NMToolOutput::renderStatus(mine, addresses);
}

void NMToolRunner::stop(const std::string& serviceID) {
    const auto active = client_.activeConnections();
    if (!active) return;
    for (const NMActiveConnection& connection : activeVPNs(*active)) {
        // Matched by profile uuid but taken down by path, since deactivation needs the active
        // connection's object rather than the profile's.
        if (connection.uuid == serviceID && connection.state != NMActiveState::deactivated) {
            client_.deactivate(connection.path);
        }
    }
}

}  // namespace keelbar
