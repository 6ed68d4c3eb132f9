// Watches route netlink as the menu-bar application does and reports the first change: it
// prints "ready" once subscribed, then "changes N" and exits 0 when notifications arrive,
// or exits 1 when none came within the given seconds.

#include <poll.h>

#include <chrono>
#include <iostream>
#include <string>

#include "menubar/linux/NetlinkChangeReader.h"
#include "menubar/linux/NetlinkSocket.h"

int main(int argc, char** argv) {
    const int seconds = argc > 1 ? std::stoi(argv[1]) : 30;
    keelbar::NetlinkSocket socket;
    if (!socket.isOpen()) {
        std::cerr << "netlink-watch: cannot open a route-netlink socket\n";
        return 1;
    }
    keelbar::NetlinkChangeReader reader(
        [&socket](void* buffer, std::size_t size) { return socket.receive(buffer, size); });
    std::cout << "ready" << std::endl;

    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (std::chrono::steady_clock::now() < deadline) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        pollfd waiting{socket.fd(), POLLIN, 0};
        if (poll(&waiting, 1, static_cast<int>(left.count()) + 1) <= 0) continue;
        const auto result = reader.drain();
        if (result.changes > 0) {
            std::cout << "changes " << result.changes << std::endl;
            return 0;
        }
        if (result.failed) break;
    }
    return 1;
}
