/*
 * Turns NetworkManager's saved profiles and active connections into the sorted list of VPN
 * configurations. The functions keep no state: configurations filters the profiles, and for each
 * one kept it picks the best matching active connection, maps that to a status and adds a recorded
 * failure. An active connection whose UUID matches no listed profile adds nothing to the result.
 */
#include "model/linux/NMConfigurations.h"

#include <algorithm>
#include <tuple>

namespace keelbar::NMConfigurations {

namespace {

// How far along an active connection is, for choosing among several of one profile.
int progress(NMActiveState state) {
    switch (state) {
        case NMActiveState::activated:
            return 4;
        case NMActiveState::activating:
            return 3;
        case NMActiveState::deactivating:
            return 2;
        case NMActiveState::unknown:
            return 1;
        case NMActiveState::deactivated:
            return 0;
    }
    // Reached only by a value outside the enumerators, which then ranks as low as deactivated.
    return 0;
}

}  // namespace

bool isVPNType(std::string_view type) {
    return type == "vpn" || type == "wireguard";
}

bool isListed(const NMConnection& profile) {
    return isVPNType(profile.type) && isServiceID(profile.uuid);
}

std::string singleLine(std::string_view name) {
    std::string line;
    line.reserve(name.size());
    for (std::size_t at = 0; at < name.size(); ++at) {
        const char c = name[at];
        // Dropping the CR of a CR LF pair leaves its LF to become the one space: "a\r\nb" gives "a
        // b", while "a\n\rb" gets two spaces.
        if (c == '\r' && at + 1 < name.size() && name[at + 1] == '\n') continue;
        line += (c == '\r' || c == '\n') ? ' ' : c;
    }
    return line;
}

std::string kindOf(const NMConnection& profile) {
    if (profile.type != "vpn") return profile.type;
    const std::string_view plugin = profile.vpnServiceType;
    const std::size_t dot = plugin.rfind('.');
    // A plugin name without a dot is kept whole, and an empty one gives an empty kind.
    return std::string(dot == std::string_view::npos ? plugin : plugin.substr(dot + 1));
}

std::optional<NMActiveConnection> activeFor(std::string_view uuid,
                                            const std::vector<NMActiveConnection>& active) {
    std::optional<NMActiveConnection> best;
    for (const NMActiveConnection& candidate : active) {
        if (candidate.uuid != uuid || !isVPNType(candidate.type)) continue;
        // The strict comparison keeps the first of two equally advanced candidates. With
        // activating (3) followed by activated (4), the second replaces the first.
        if (!best || progress(candidate.state) > progress(best->state)) best = candidate;
    }
    return best;
}

VPNStatus statusOf(const std::optional<NMActiveConnection>& active) {
    if (!active) return VPNStatus::disconnected;
    switch (active->state) {
        case NMActiveState::activating:
            return VPNStatus::connecting;
        case NMActiveState::activated:
            return VPNStatus::connected;
        case NMActiveState::deactivating:
            return VPNStatus::disconnecting;
        case NMActiveState::deactivated:
            return VPNStatus::disconnected;
        case NMActiveState::unknown:
            // Leaves the switch for the invalid status below, so an unknown state is not shown as
            // disconnected.
            break;
    }
    return VPNStatus::invalid;
}

std::vector<VPNConfiguration> configurations(const std::vector<NMConnection>& profiles,
                                             const std::vector<NMActiveConnection>& active,
                                             const std::map<std::string, std::string>& failures) {
    std::vector<VPNConfiguration> listed;
    for (const NMConnection& profile : profiles) {
        if (!isListed(profile)) continue;
        VPNConfiguration configuration{profile.uuid,    singleLine(profile.id),
                                       kindOf(profile), statusOf(activeFor(profile.uuid, active)),
                                       std::nullopt,    std::nullopt,
                                       std::nullopt};
        if (const auto failure = failures.find(profile.uuid); failure != failures.end()) {
            configuration.failure = failure->second;
        }
        listed.push_back(std::move(configuration));
    }
    // Names compare byte by byte, so "Zoo" sorts before "alpha". The UUID settles equal names,
    // which keeps the order independent of the order NetworkManager lists the profiles in.
    std::stable_sort(listed.begin(), listed.end(),
                     [](const VPNConfiguration& a, const VPNConfiguration& b) {
                         return std::tie(a.name, a.id) < std::tie(b.name, b.id);
                     });
    return listed;
}

}  // namespace keelbar::NMConfigurations
