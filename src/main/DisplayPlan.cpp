/*
 * Works out from environment strings which display servers a run may use and at which sockets or
 * ports they would be reached, without connecting to anything. The platforms are settled first,
 * since they decide which variables matter; a plan that needs no server is returned at that point,
 * with no endpoints. Otherwise X11 endpoints come before Wayland ones, and a name that cannot be
 * parsed adds none.
 */
#include "main/DisplayPlan.h"

#include <charconv>
#include <string_view>

namespace keelbar {

namespace {

// An empty variable counts as unset, so callers may build a string_view from the value once this
// holds.
bool isSet(const char* value) {
    return value != nullptr && *value != '\0';
}

// The endpoints of an X11 display name, "[protocol/][host]:number[.screen]" or a socket path,
// tried in the order the X client library tries them.
std::vector<DisplayEndpoint> x11Endpoints(std::string_view name) {
    using Kind = DisplayEndpoint::Kind;
    std::string_view protocol;
    // A slash ends a protocol only before the first colon and not at the very start: "tcp/host:0"
    // has one, "/tmp/s:0" is a path.
    if (const auto slash = name.find('/');
        slash != std::string_view::npos && slash > 0 &&
        name.substr(0, slash).find(':') == std::string_view::npos) {
        protocol = name.substr(0, slash);
        name.remove_prefix(slash + 1);
    }
    // The last colon splits off the number, so the colons in "[::1]:0" stay with the host.
    const auto colon = name.rfind(':');
    if (colon == std::string_view::npos) return {};
    std::string_view host = name.substr(0, colon);
    std::string_view number = name.substr(colon + 1);
    number = number.substr(0, number.find('.'));
    if (!host.empty() && host.front() == '/') {
        // A socket given by its path; the number belongs to it only when it is one.
        return {{Kind::unixSocket, std::string(name.substr(0, colon)), 0},
                {Kind::unixSocket, std::string(name), 0}};
    }
    unsigned display = 0;
    const auto [end, error] =
        std::from_chars(number.data(), number.data() + number.size(), display);
    // The whole number must be digits: ":1x" and ":" give no endpoint.
    if (error != std::errc() || end != number.data() + number.size() || number.empty()) return {};
    if (host.size() >= 2 && host.front() == '[' && host.back() == ']') {
        host = host.substr(1, host.size() - 2);
    }
    // ":10.0" gives display 10 and so port 6010.
    const unsigned port = 6000 + display;
    const bool tcpOnly = protocol == "tcp" || protocol == "inet" || protocol == "inet6";
    if (!tcpOnly && (host.empty() || host == "unix")) {
        const std::string socket = "/tmp/.X11-unix/X" + std::to_string(display);
        std::vector<DisplayEndpoint> endpoints{{Kind::abstractSocket, socket, 0},
                                               {Kind::unixSocket, socket, 0}};
        // Only a bare ":0" falls back to TCP; "unix:0" and "unix/:0" stay with the two local
        // sockets.
        if (protocol.empty() && host.empty()) endpoints.push_back({Kind::tcp, "localhost", port});
        return endpoints;
    }
    if (protocol == "unix") return {};
    return {{Kind::tcp, std::string(host.empty() ? "localhost" : host), port}};
}

std::vector<DisplayEndpoint> waylandEndpoints(const char* name, const char* runtimeDir) {
    const std::string_view socket = isSet(name) ? name : "wayland-0";
    const auto endpoint = [](std::string path) {
        return DisplayEndpoint{DisplayEndpoint::Kind::unixSocket, std::move(path), 0,
                               DisplayServer::wayland};
    };
    // An absolute name needs no runtime folder; "wayland-1" under "/run/user/1000" becomes
    // "/run/user/1000/wayland-1".
    if (socket.front() == '/') return {endpoint(std::string(socket))};
    if (!isSet(runtimeDir)) return {};
    return {endpoint(std::string(runtimeDir) + "/" + std::string(socket))};
}

}  // namespace

DisplayPlan displayPlan(const DisplayEnvironment& environment) {
    DisplayPlan plan;
    if (isSet(environment.platform)) {
        plan.platformGiven = true;
        // A list of platforms to try in turn, each with options after a colon.
        std::string_view list = environment.platform;
        while (!list.empty()) {
            const auto semicolon = list.find(';');
            std::string_view platform = list.substr(0, semicolon);
            // Without the npos case, npos + 1 would wrap to 0 and the last entry would be read
            // forever.
            list = semicolon == std::string_view::npos ? std::string_view()
                                                       : list.substr(semicolon + 1);
            platform = platform.substr(0, platform.find(':'));
            if (platform.empty()) continue;
            if (platform == "xcb") {
                plan.x11 = true;
            } else if (platform.substr(0, 7) == "wayland") {
                // The prefix also takes in names such as "wayland-egl", which are kept in full.
                plan.wayland = true;
                plan.waylandPlatforms.emplace_back(platform);
            } else {
                plan.serverlessPlatform = true;
            }
        }
    } else {
        plan.x11 = isSet(environment.display);
        plan.wayland = isSet(environment.waylandDisplay);
        if (plan.wayland) plan.waylandPlatforms.emplace_back("wayland");
    }
    plan.waylandSocket = plan.wayland && isSet(environment.waylandSocket);
    plan.needsNoServer = plan.serverlessPlatform || plan.waylandSocket;
    // One serverless platform in the list is enough: "xcb;offscreen" sets x11 but leaves display
    // and endpoints empty.
    if (plan.needsNoServer) return plan;

    if (plan.x11 && isSet(environment.display)) {
        plan.display = environment.display;
        plan.endpoints = x11Endpoints(environment.display);
    }
    if (plan.wayland) {
        // Stays unset when the endpoint below comes from the default name "wayland-0".
        if (isSet(environment.waylandDisplay)) plan.waylandDisplay = environment.waylandDisplay;
        for (auto& endpoint :
             waylandEndpoints(environment.waylandDisplay, environment.runtimeDir)) {
            plan.endpoints.push_back(std::move(endpoint));
        }
    }
    return plan;
}

// The first match wins, and a trailing "-platform" without a value is ignored. The result points
// into argv.
const char* platformOption(int argc, char** argv) {
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::string_view(argv[i]) == "-platform") return argv[i + 1];
    }
    return nullptr;
}

}  // namespace keelbar
