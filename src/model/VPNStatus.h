#pragma once
// The status of one VPN configuration, named by the word the network tool prints for it.

#include <optional>
#include <string_view>

namespace keelbar {

enum class VPNStatus { connected, connecting, disconnecting, disconnected, invalid };

// Connected, or on its way there.
inline bool isUpOrComingUp(VPNStatus status) {
    return status == VPNStatus::connected || status == VPNStatus::connecting;
}

// The tool's word for a status: "Connected", "Connecting", "Disconnecting", "Disconnected",
// "Invalid".
std::string_view toolWord(VPNStatus status);

// The status whose word is exactly `word` (case-sensitive), or none.
std::optional<VPNStatus> vpnStatusFromToolWord(std::string_view word);

}  // namespace keelbar
