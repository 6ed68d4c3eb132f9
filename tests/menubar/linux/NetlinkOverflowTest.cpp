// A real overflow of the route-netlink socket: many link changes in a network namespace of the
// test's own, against a receive buffer too small for them. The overflow counts as a change,
// every wake-up reads a bounded number of times, and afterwards the socket is quiet, so its
// notifier does not fire again.

#include <net/if.h>
#include <poll.h>
#include <sched.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <thread>

#include "menubar/linux/NetlinkChangeReader.h"
#include "menubar/linux/NetlinkSocket.h"

namespace keelbar {
namespace {

struct Flood {
    bool ownNamespace = false;
    bool opened = false;
    std::size_t overflows = 0;
    std::size_t changes = 0;
    std::size_t mostReadsInAWakeUp = 0;
    std::size_t wakeUps = 0;
    bool failed = false;
    bool quietAfterwards = false;
};

constexpr int linkFlips = 2'000;
// Far more wake-ups than a socket drained this way can need; reaching it means a spin.
constexpr std::size_t wakeUpBound = linkFlips;

// Brings the loopback link of the current network namespace down and up again.
bool flipLoopback(int control) {
    ifreq request{};
    std::strncpy(request.ifr_name, "lo", IFNAMSIZ - 1);
    if (::ioctl(control, SIOCGIFFLAGS, &request) != 0) return false;
    request.ifr_flags = static_cast<short>(request.ifr_flags ^ IFF_UP);
    return ::ioctl(control, SIOCSIFFLAGS, &request) == 0;
}

bool readable(int fd) {
    pollfd ready{fd, POLLIN, 0};
    return ::poll(&ready, 1, 0) > 0;
}

// Runs on a thread of its own, which alone enters the new network namespace.
void flood(Flood& result) {
    if (::unshare(CLONE_NEWNET) != 0) return;
    result.ownNamespace = true;
    NetlinkSocket socket;
    result.opened = socket.isOpen();
    if (!result.opened) return;
    const int smallest = 1;
    ::setsockopt(socket.fd(), SOL_SOCKET, SO_RCVBUFFORCE, &smallest, sizeof smallest);

    const int control = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    for (int i = 0; i < linkFlips && flipLoopback(control); ++i) {
    }
    ::close(control);

    std::size_t reads = 0;
    NetlinkChangeReader reader([&](void* buffer, std::size_t size) {
        ++reads;
        const ssize_t received = socket.receive(buffer, size);
        if (received < 0 && errno == ENOBUFS) ++result.overflows;
        return received;
    });
    while (readable(socket.fd()) && result.wakeUps < wakeUpBound) {
        ++result.wakeUps;
        reads = 0;
        const auto drained = reader.drain();
        result.changes += drained.changes;
        result.failed = result.failed || drained.failed;
        result.mostReadsInAWakeUp = std::max(result.mostReadsInAWakeUp, reads);
    }
    result.quietAfterwards = !readable(socket.fd());
}

TEST(NetlinkOverflow, CountsAsAChangeAndLeavesTheSocketQuiet) {
    Flood result;
    std::thread(flood, std::ref(result)).join();
    if (!result.ownNamespace) GTEST_SKIP() << "no right to make a network namespace here";
    ASSERT_TRUE(result.opened);
    ASSERT_GT(result.overflows, 0u) << "the flood did not overflow the socket";
    EXPECT_GE(result.changes, result.overflows);
    EXPECT_FALSE(result.failed);
    EXPECT_LE(result.mostReadsInAWakeUp, NetlinkChangeReader::maxReadsPerCall);
    EXPECT_LT(result.wakeUps, wakeUpBound);
    EXPECT_TRUE(result.quietAfterwards);
}

}  // namespace
}  // namespace keelbar
