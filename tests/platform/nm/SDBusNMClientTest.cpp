/*
 * Drives a NetworkManager client against a bus socket that is absent and one that accepts a
 * connection but never replies, and expects an empty or false result from its six calls in both
 * cases. The fixture creates the folder first, since both socket paths lie inside it, and the
 * listening descriptor stays open until the destructor so that the hung bus lasts for the whole
 * test. A separate test without the fixture checks where the default bus address comes from,
 * changing the process environment and putting it back.
 */
#include "SDBusNMClient.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

namespace keelbar {
namespace {

using namespace std::chrono_literals;

const std::string office = "6A4E2C1B-1D2F-4A5B-9C8D-7E6F5A4B3C2D";

// A folder of its own for each test, removed afterwards.
class SDBusNMClientTest : public ::testing::Test {
  protected:
    SDBusNMClientTest() {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "keelbar-nm-XXXXXX").string();
        // mkdtemp fills in the X's within the string itself. On failure the folder stays empty,
        // which the tests assert against before they build a path from it.
        if (::mkdtemp(pattern.data()) != nullptr) folder = pattern;
    }
    ~SDBusNMClientTest() override {
        if (listener >= 0) ::close(listener);
        if (!folder.empty()) std::filesystem::remove_all(folder);
    }

    // A socket that takes connections into its backlog and never answers: a hung bus.
    std::string hungBus() {
        const std::string path = (folder / "bus").string();
        listener = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        // The struct starts zeroed and the last byte is left out of the copy, so sun_path stays
        // terminated.
        std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
        // Nothing calls accept: the kernel completes connections from the backlog, so the client
        // connects and then waits for a reply that does not come.
        if (listener < 0 ||
            ::bind(listener, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
            ::listen(listener, 8) != 0) {
            ADD_FAILURE() << "could not listen at " << path;
        }
        return "unix:path=" + path;
    }

    // The six calls share one client, so the later ones also show that an earlier failure leaves
    // it usable.
    void expectEverythingFails(SDBusNMClient& client) {
        EXPECT_FALSE(client.connections());
        EXPECT_FALSE(client.activeConnections());
        EXPECT_FALSE(client.ipv4Addresses("/org/freedesktop/NetworkManager/IP4Config/1"));
        EXPECT_FALSE(client.connection(office));
        EXPECT_FALSE(client.activate("/org/freedesktop/NetworkManager/Settings/1"));
        EXPECT_FALSE(client.deactivate("/org/freedesktop/NetworkManager/ActiveConnection/1"));
    }

    std::filesystem::path folder;
    int listener = -1;
};

TEST_F(SDBusNMClientTest, NoBusAnswersNothing) {
    ASSERT_FALSE(folder.empty());
    SDBusNMClient client("unix:path=" + (folder / "absent").string());
    expectEverythingFails(client);
}

// Every call gives up at the end of its budget; the ctest timeout catches a hang.
TEST_F(SDBusNMClientTest, AHungBusAnswersNothingWithinTheBudget) {
    ASSERT_FALSE(folder.empty());
    SDBusNMClient client(hungBus(), 50ms);
    expectEverythingFails(client);
}

TEST(SDBusNMClientAddress, FollowsTheEnvironmentElseTheStandardSocket) {
    const char* saved = std::getenv("DBUS_SYSTEM_BUS_ADDRESS");
    // Copied because changing the environment may invalidate the pointer from getenv.
    const std::string restore = saved != nullptr ? saved : "";
    ::unsetenv("DBUS_SYSTEM_BUS_ADDRESS");
    EXPECT_EQ(SDBusNMClient::systemBusAddress(), "unix:path=/run/dbus/system_bus_socket");
    ::setenv("DBUS_SYSTEM_BUS_ADDRESS", "unix:path=/tmp/elsewhere", 1);
    EXPECT_EQ(SDBusNMClient::systemBusAddress(), "unix:path=/tmp/elsewhere");
    // The pointer tells an unset variable from one set to an empty string; the copy is empty in
    // both cases.
    if (saved != nullptr) {
        ::setenv("DBUS_SYSTEM_BUS_ADDRESS", restore.c_str(), 1);
    } else {
        ::unsetenv("DBUS_SYSTEM_BUS_ADDRESS");
    }
}

}  // namespace
}  // namespace keelbar
