#pragma once
// The few NetworkManager calls the VPN back end makes, returning plain values. Every
// operation is bounded in time; none means NetworkManager could not be asked or did not answer.

#include <optional>
#include <string>
#include <vector>

#include "NMActiveConnection.h"
#include "NMConnection.h"

namespace keelbar {

class NMClient {
  public:
    virtual ~NMClient() = default;
    // Every saved connection profile, in NetworkManager's order.
    virtual std::optional<std::vector<NMConnection>> connections() = 0;
    // Every active connection.
    virtual std::optional<std::vector<NMActiveConnection>> activeConnections() = 0;
    // The IPv4 addresses, in dotted form, of the IPv4 configuration at `configPath`.
    virtual std::optional<std::vector<std::string>> ipv4Addresses(
        const std::string& configPath) = 0;
    // The saved profile with this UUID, or none when there is no such profile.
    virtual std::optional<NMConnection> connection(const std::string& uuid) = 0;
    // Asks NetworkManager to activate the profile at `connectionPath`; true when it took the
    // request.
    virtual bool activate(const std::string& connectionPath) = 0;
    // Asks NetworkManager to take down the active connection at `activePath`.
    virtual bool deactivate(const std::string& activePath) = 0;
};

}  // namespace keelbar
