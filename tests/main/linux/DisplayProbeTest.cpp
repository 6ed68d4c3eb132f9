/*
 * Probes real sockets, a file socket, an abstract one and a loopback TCP port, and checks that an
 * endpoint answers only while something listens there. A Listener owns its socket for one scope,
 * so leaving the scope is how a test takes the server away. localAddress builds the Unix addresses
 * for the listener, while the probe gets the same name as text and must arrive at the same address
 * itself. The last test asks which servers a whole plan reaches.
 */
#include "main/linux/DisplayProbe.h"

#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>

#include "tests/support/TemporaryFolder.h"

namespace keelbar {
namespace {

using Kind = DisplayEndpoint::Kind;

// A socket that listens and never accepts: the kernel completes connections for it.
class Listener {
  public:
    // A failure does not throw, so a test must ask listening() before it relies on the socket.
    Listener(int family, const sockaddr* address, socklen_t length)
        : fd_(socket(family, SOCK_STREAM | SOCK_CLOEXEC, 0)) {
        listening_ = fd_ >= 0 && bind(fd_, address, length) == 0 && listen(fd_, 4) == 0;
    }
    ~Listener() {
        if (fd_ >= 0) close(fd_);
    }
    Listener(const Listener&) = delete;
    Listener& operator=(const Listener&) = delete;

    bool listening() const { return listening_; }
    // Bound to port 0, the socket gets a free port from the kernel, so the number has to be read
    // back.
    unsigned port() const {
        sockaddr_in address;
        socklen_t length = sizeof address;
        getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &length);
        return ntohs(address.sin_port);
    }

  private:
    int fd_;
    bool listening_ = false;
};

sockaddr_un localAddress(const std::string& name, bool abstract) {
    sockaddr_un address;
    std::memset(&address, 0, sizeof address);
    address.sun_family = AF_UNIX;
    // An abstract name starts after a zero first byte, which the memset above leaves in place. The
    // name must fit into sun_path together with that byte or, for a file, a closing zero.
    std::memcpy(address.sun_path + (abstract ? 1 : 0), name.data(), name.size());
    return address;
}

TEST(DisplayProbe, ASocketFileAnswersWhileSomethingListens) {
    TemporaryFolder scratch;
    const std::string path = scratch.path() + "/X5";
    EXPECT_FALSE(displayAnswers({Kind::unixSocket, path, 0}));
    {
        const sockaddr_un address = localAddress(path, false);
        Listener listener(AF_UNIX, reinterpret_cast<const sockaddr*>(&address), sizeof address);
        ASSERT_TRUE(listener.listening());
        EXPECT_TRUE(displayAnswers({Kind::unixSocket, path, 0}));
    }
    // The file stays behind the server that made it, as after a crash.
    EXPECT_FALSE(displayAnswers({Kind::unixSocket, path, 0}));
}

TEST(DisplayProbe, AnAbstractNameAnswersWhileSomethingListens) {
    // No scratch folder keeps abstract names apart, so the process id does it for test runs side
    // by side.
    const std::string name = "/tmp/.keelbar-test-" + std::to_string(getpid());
    EXPECT_FALSE(displayAnswers({Kind::abstractSocket, name, 0}));
    const sockaddr_un address = localAddress(name, true);
    // The length ends an abstract name, so it counts the leading zero byte and the name's own
    // bytes. With sizeof address the trailing zeros would belong to the name, and the probe would
    // look for another one.
    Listener listener(AF_UNIX, reinterpret_cast<const sockaddr*>(&address),
                      static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + name.size()));
    ASSERT_TRUE(listener.listening());
    EXPECT_TRUE(displayAnswers({Kind::abstractSocket, name, 0}));
}

TEST(DisplayProbe, ATcpPortAnswersWhileSomethingListens) {
    sockaddr_in address;
    std::memset(&address, 0, sizeof address);
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    unsigned port = 0;
    {
        Listener listener(AF_INET, reinterpret_cast<const sockaddr*>(&address), sizeof address);
        ASSERT_TRUE(listener.listening());
        port = listener.port();
        EXPECT_TRUE(displayAnswers({Kind::tcp, "127.0.0.1", port}));
    }
    EXPECT_FALSE(displayAnswers({Kind::tcp, "127.0.0.1", port}));
}

DisplayPlan planOf(std::vector<DisplayEndpoint> endpoints, bool waylandSocket = false) {
    DisplayPlan plan;
    plan.endpoints = std::move(endpoints);
    plan.waylandSocket = waylandSocket;
    return plan;
}

TEST(DisplayProbe, EachServerAnswersAtAnyOfItsOwnEndpoints) {
    TemporaryFolder scratch;
    const std::string path = scratch.path() + "/wayland-0";
    const sockaddr_un address = localAddress(path, false);
    Listener listener(AF_UNIX, reinterpret_cast<const sockaddr*>(&address), sizeof address);
    ASSERT_TRUE(listener.listening());
    const DisplayEndpoint silent{Kind::unixSocket, scratch.path() + "/none", 0,
                                 DisplayServer::wayland};
    const DisplayEndpoint wayland{Kind::unixSocket, path, 0, DisplayServer::wayland};
    // The endpoint's label decides who is credited: the same socket gives {false, true} as wayland
    // and {true, false} as x11.
    const DisplayEndpoint x11AtTheSameSocket{Kind::unixSocket, path, 0, DisplayServer::x11};
    EXPECT_EQ(answeringServers(planOf({silent, wayland})), (DisplayAnswers{false, true}));
    EXPECT_EQ(answeringServers(planOf({x11AtTheSameSocket, silent})),
              (DisplayAnswers{true, false}));
    EXPECT_EQ(answeringServers(planOf({silent})), (DisplayAnswers{false, false}));
    EXPECT_EQ(answeringServers(planOf({})), (DisplayAnswers{false, false}));
    // The flag alone counts as an answer for Wayland, with no endpoint to connect to.
    EXPECT_EQ(answeringServers(planOf({}, true)), (DisplayAnswers{false, true}));
}

}  // namespace
}  // namespace keelbar
