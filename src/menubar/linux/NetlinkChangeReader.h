#pragma once
// Counts the route-netlink notifications waiting on a socket: one per message, one for each
// overflow the kernel reports. Reading is bounded per call so that a socket that keeps
// failing can never keep the caller busy.

#include <sys/types.h>

#include <cstddef>
#include <functional>
#include <vector>

namespace keelbar {

class NetlinkChangeReader {
  public:
    // Reads one datagram into the buffer without blocking, as recv() does: its length, or -1
    // with errno set.
    using Receive = std::function<ssize_t(void* buffer, std::size_t size)>;

    struct Result {
        std::size_t changes = 0;
        // The socket failed for good; reading it again is pointless.
        bool failed = false;
    };

    static constexpr std::size_t maxReadsPerCall = 64;

    explicit NetlinkChangeReader(Receive receive);

    // Reads what is waiting now.
    Result drain();

    // The well-formed netlink messages in one datagram; a datagram holding none counts as
    // one, since its arrival alone tells of a change.
    static std::size_t countMessages(const unsigned char* data, std::size_t length);

  private:
    Receive receive_;
    std::vector<unsigned char> buffer_;
};

}  // namespace keelbar
