#pragma once
// Renders NetworkManager's VPN profiles and active connections as the network-configuration
// tool's list and status texts, so that the connection model reads them unchanged.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "NMActiveConnection.h"
#include "NMConnection.h"

namespace keelbar::NMToolOutput {

// The first line of the list output.
inline constexpr std::string_view listHeading =
    "Available network connection services in the current set (*=enabled):";

// A 36-character identifier of hexadecimal digits and hyphens, as the list shows.
bool isServiceID(std::string_view text);
// A profile type that Keelbar switches: "vpn" (any plugin) or "wireguard".
bool isVPNType(std::string_view type);
// A profile Keelbar lists: a VPN type whose UUID can serve as a service identifier.
bool isListed(const NMConnection& connection);

// The active connection of the profile `uuid`: when there are several, the one furthest
// along (activated, then activating, deactivating, unknown, deactivated).
std::optional<NMActiveConnection> activeFor(std::string_view uuid,
                                            const std::vector<NMActiveConnection>& active);
// The tool's status word for a profile with this active connection (none: not active).
std::string_view statusWord(const std::optional<NMActiveConnection>& active);
// The name as one line: every line break (CR, LF or CR LF) becomes one space.
std::string singleLine(std::string_view name);

// The heading, then one line per listed profile, ordered by name and then UUID.
std::string renderList(const std::vector<NMConnection>& connections,
                       const std::vector<NMActiveConnection>& active);
// The status word, then the extended status; the IPv4 block appears only while activated
// and with at least one address.
std::string renderStatus(const std::optional<NMActiveConnection>& active,
                         const std::vector<std::string>& ipv4Addresses);

}  // namespace keelbar::NMToolOutput
