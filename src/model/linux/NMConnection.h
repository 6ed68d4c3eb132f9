#pragma once
// One saved NetworkManager connection profile, as far as the VPN list needs it.

#include <string>

namespace keelbar {

struct NMConnection {
    // The D-Bus object path of the profile.
    std::string path;
    std::string uuid;
    // The profile's name (its "id" setting).
    std::string id;
    // "vpn", "wireguard", "802-3-ethernet", ...
    std::string type;
    // The plugin of a "vpn" profile, e.g. "org.freedesktop.NetworkManager.openvpn"; else empty.
    std::string vpnServiceType;

    bool operator==(const NMConnection&) const = default;
};

}  // namespace keelbar
