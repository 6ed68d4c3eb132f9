#pragma once
// The tool's list output for a number of disconnected configurations, each with its own
// identifier and name ("VPN 0", "VPN 1", ...).

#include <cstdio>
#include <string>

namespace keelbar::bench {

inline std::string manyConfigurations(long count) {
    std::string list;
    for (long i = 0; i < count; ++i) {
        char id[64];
        std::snprintf(id, sizeof id, "%08lX-1D2F-4A5B-9C8D-7E6F5A4B3C2D", i);
        list += std::string("* (Disconnected)   ") + id + " VPN (com.example.vpn) \"VPN " +
                std::to_string(i) + "\"                   [VPN:com.example.vpn]\n";
    }
    return list;
}

}  // namespace keelbar::bench
