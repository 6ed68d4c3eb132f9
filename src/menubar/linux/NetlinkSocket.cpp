/*
 * Opens a route-netlink socket that hears of link, IPv4 address and IPv4 route changes, and reads
 * it without blocking.
 */
#include "menubar/linux/NetlinkSocket.h"

#include <linux/netlink.h>
#include <linux/rtnetlink.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>

namespace keelbar {

NetlinkSocket::NetlinkSocket() {
    const int fd = socket(AF_NETLINK, SOCK_RAW | SOCK_NONBLOCK | SOCK_CLOEXEC, NETLINK_ROUTE);
    if (fd < 0) return;
    sockaddr_nl address;
    // The zeroed port id lets the kernel assign one at bind.
    std::memset(&address, 0, sizeof address);
    address.nl_family = AF_NETLINK;
    address.nl_groups = RTMGRP_LINK | RTMGRP_IPV4_IFADDR | RTMGRP_IPV4_ROUTE;
    if (bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        close(fd);
        return;
    }
    // Stored only after a successful bind, so the destructor never closes a descriptor already
    // closed above.
    fd_ = fd;
}

NetlinkSocket::~NetlinkSocket() {
    if (fd_ >= 0) close(fd_);
}

ssize_t NetlinkSocket::receive(void* buffer, std::size_t size) {
    return recv(fd_, buffer, size, MSG_DONTWAIT);
}

}  // namespace keelbar
