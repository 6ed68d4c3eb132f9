#pragma once
// The rules that turn NetworkManager's profiles and active connections into the VPN
// configurations Keelbar lists: which profiles count, their names, kinds, order and status.

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "model/VPNBackend.h"
#include "model/linux/NMActiveConnection.h"
#include "model/linux/NMConnection.h"

namespace keelbar::NMConfigurations {

// A profile type that Keelbar switches: "vpn" (any plugin) or "wireguard".
bool isVPNType(std::string_view type);
// A profile Keelbar lists: a VPN type whose UUID can serve as a service identifier.
bool isListed(const NMConnection& profile);

// The name as one line: every line break (CR, LF or CR LF) becomes one space.
std::string singleLine(std::string_view name);
// The plugin's last dot-separated word for "vpn" profiles ("openvpn" from
// "org.freedesktop.NetworkManager.openvpn"), "wireguard" for WireGuard ones.
std::string kindOf(const NMConnection& profile);

// The active VPN connection of the profile `uuid`: when there are several, the one furthest
// along (activated, then activating, deactivating, unknown, deactivated).
std::optional<NMActiveConnection> activeFor(std::string_view uuid,
                                            const std::vector<NMActiveConnection>& active);
// The status of a profile with this active connection (none: not active).
VPNStatus statusOf(const std::optional<NMActiveConnection>& active);

// One configuration per listed profile, ordered by name and then UUID, with its status and
// the failure recorded for its UUID, if any.
std::vector<VPNConfiguration> configurations(const std::vector<NMConnection>& profiles,
                                             const std::vector<NMActiveConnection>& active,
                                             const std::map<std::string, std::string>& failures);

}  // namespace keelbar::NMConfigurations
