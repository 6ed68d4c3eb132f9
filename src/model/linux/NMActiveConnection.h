#pragma once
// One connection that NetworkManager is activating, has activated or is taking down.

#include <string>

#include "model/linux/NMActiveState.h"

namespace keelbar {

struct NMActiveConnection {
    // The D-Bus object path of the active connection.
    std::string path;
    // The UUID of the profile it activates.
    std::string uuid;
    std::string type;
    NMActiveState state = NMActiveState::unknown;
    // The object path of its IPv4 configuration; empty or "/" when it has none.
    std::string ip4Config;

    bool operator==(const NMActiveConnection&) const = default;
};

}  // namespace keelbar
