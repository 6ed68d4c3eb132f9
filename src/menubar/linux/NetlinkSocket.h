#pragma once
// A non-blocking route-netlink socket subscribed to link, IPv4 address and IPv4 route
// changes. Closed when destroyed.

#include <sys/types.h>

#include <cstddef>

namespace keelbar {

class NetlinkSocket {
  public:
    NetlinkSocket();
    ~NetlinkSocket();
    NetlinkSocket(const NetlinkSocket&) = delete;
    NetlinkSocket& operator=(const NetlinkSocket&) = delete;

    // False when the socket could not be opened or subscribed.
    bool isOpen() const { return fd_ >= 0; }
    int fd() const { return fd_; }
    ssize_t receive(void* buffer, std::size_t size);

  private:
    int fd_ = -1;
};

}  // namespace keelbar
