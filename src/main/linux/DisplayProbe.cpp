/*
 * Answers whether a display server is listening by opening a stream connection to it and closing
 * it without sending anything. answeringServers asks for X11 and then Wayland, going through the
 * plan's endpoints with displayAnswers, which hands each to the Unix or TCP variant. Both end in
 * connects, which takes over the new descriptor. Probes run one after another, so the waits of
 * silent endpoints add up.
 */
#include "main/linux/DisplayProbe.h"

#include <fcntl.h>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>

namespace keelbar {

namespace {

constexpr int connectTimeoutMs = 1000;

// Connects `fd` without blocking longer than the timeout; closes it.
bool connects(int fd, const sockaddr* address, socklen_t length) {
    // A failed socket() arrives here as -1, so callers pass its result on unchecked.
    if (fd < 0) return false;
    bool connected = connect(fd, address, length) == 0;
    if (!connected && errno == EINPROGRESS) {
        pollfd waiting{fd, POLLOUT, 0};
        int error = 0;
        socklen_t size = sizeof error;
        // poll also reports a refused connection as ready; only SO_ERROR being 0 tells that it was
        // accepted.
        connected = poll(&waiting, 1, connectTimeoutMs) == 1 &&
                    getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &size) == 0 && error == 0;
    }
    close(fd);
    return connected;
}

bool connectsLocal(const std::string& name, bool abstract) {
    sockaddr_un address;
    std::memset(&address, 0, sizeof address);
    address.sun_family = AF_UNIX;
    // An abstract name starts with a zero byte instead of being a path.
    const std::size_t offset = abstract ? 1 : 0;
    // Keeps room for the path's closing zero, which memset left there, or for the abstract name's
    // leading one.
    if (name.empty() || name.size() + offset >= sizeof address.sun_path) return false;
    std::memcpy(address.sun_path + offset, name.data(), name.size());
    // Trailing zeros would count as part of an abstract name, so its length is exact: a six-byte
    // name gives 1 + 6, a path 6 + 1.
    const auto length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + offset +
                                               name.size() + (abstract ? 0 : 1));
    return connects(socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0),
                    reinterpret_cast<const sockaddr*>(&address), length);
}

bool connectsTcp(const std::string& host, unsigned port) {
    addrinfo hints;
    std::memset(&hints, 0, sizeof hints);
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    if (getaddrinfo(host.c_str(), std::to_string(port).c_str(), &hints, &found) != 0) return false;
    bool connected = false;
    // Each address has its own timeout: two silent ones take about two seconds.
    for (const addrinfo* each = found; each && !connected; each = each->ai_next) {
        connected =
            connects(socket(each->ai_family, each->ai_socktype | SOCK_CLOEXEC | SOCK_NONBLOCK,
                            each->ai_protocol),
                     each->ai_addr, each->ai_addrlen);
    }
    freeaddrinfo(found);
    return connected;
}

}  // namespace

bool displayAnswers(const DisplayEndpoint& endpoint) {
    switch (endpoint.kind) {
        case DisplayEndpoint::Kind::unixSocket:
            return connectsLocal(endpoint.address, false);
        case DisplayEndpoint::Kind::abstractSocket:
            return connectsLocal(endpoint.address, true);
        case DisplayEndpoint::Kind::tcp:
            return connectsTcp(endpoint.address, endpoint.port);
    }
    return false;
}

DisplayAnswers answeringServers(const DisplayPlan& plan) {
    const auto answers = [&plan](DisplayServer server) {
        return std::any_of(plan.endpoints.begin(), plan.endpoints.end(),
                           [server](const DisplayEndpoint& endpoint) {
                               // The server is compared first, so the other server's endpoints are
                               // not connected to.
                               return endpoint.server == server && displayAnswers(endpoint);
                           });
    };
    return {answers(DisplayServer::x11), plan.waylandSocket || answers(DisplayServer::wayland)};
}

}  // namespace keelbar
