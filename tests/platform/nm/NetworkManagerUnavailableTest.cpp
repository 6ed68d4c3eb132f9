// What the command line and the connection start give when NetworkManager cannot be asked: no
// system bus at all, a bus without NetworkManager on it, and a NetworkManager that owns its
// name but never answers. Each call ends within the client's budget; the ctest timeout
// catches one that hangs.

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <systemd/sd-bus.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "CLI.h"
#include "FakePlatform.h"
#include "NMConnectionStarter.h"
#include "NMToolRunner.h"
#include "SDBusNMClient.h"

namespace keelbar {
namespace {

namespace fs = std::filesystem;

const std::string office = "6A4E2C1B-1D2F-4A5B-9C8D-7E6F5A4B3C2D";

// A private message bus of the session type on a socket in `folder`, stopped by its process
// id when the test ends, whatever its outcome.
class PrivateBus {
  public:
    explicit PrivateBus(const fs::path& folder) {
        const fs::path config = folder / "bus.conf";
        std::ofstream(config) << "<busconfig>\n"
                                 "  <type>session</type>\n"
                                 "  <listen>unix:path="
                              << (folder / "bus").string()
                              << "</listen>\n"
                                 "  <auth>EXTERNAL</auth>\n"
                                 "  <policy context=\"default\">\n"
                                 "    <allow user=\"*\"/>\n"
                                 "    <allow own=\"*\"/>\n"
                                 "    <allow send_destination=\"*\"/>\n"
                                 "    <allow receive_sender=\"*\"/>\n"
                                 "  </policy>\n"
                                 "</busconfig>\n";
        int pipeFds[2];
        if (::pipe2(pipeFds, O_CLOEXEC) != 0) return;
        const std::string configArgument = "--config-file=" + config.string();
        const std::string printArgument = "--print-address=" + std::to_string(pipeFds[1]);
        pid_ = ::fork();
        if (pid_ == 0) {
            // Also a test that crashes takes its bus with it.
            ::prctl(PR_SET_PDEATHSIG, SIGTERM);
            ::fcntl(pipeFds[1], F_SETFD, 0);
            const int null = ::open("/dev/null", O_RDWR);
            ::dup2(null, STDIN_FILENO);
            ::dup2(null, STDOUT_FILENO);
            ::dup2(null, STDERR_FILENO);
            ::execlp("dbus-daemon", "dbus-daemon", "--nofork", configArgument.c_str(),
                     printArgument.c_str(), static_cast<char*>(nullptr));
            ::_exit(127);
        }
        ::close(pipeFds[1]);
        address_ = readAddress(pipeFds[0]);
        ::close(pipeFds[0]);
    }
    ~PrivateBus() {
        if (pid_ <= 0) return;
        ::kill(pid_, SIGTERM);
        ::waitpid(pid_, nullptr, 0);
    }
    PrivateBus(const PrivateBus&) = delete;
    PrivateBus& operator=(const PrivateBus&) = delete;

    // The bus's address once it listens; empty when it did not come up.
    const std::string& address() const { return address_; }

  private:
    // The daemon prints its address once it listens; it gets ten seconds for that.
    static std::string readAddress(int fd) {
        std::string text;
        char buffer[256];
        while (text.find('\n') == std::string::npos) {
            pollfd ready{fd, POLLIN, 0};
            if (::poll(&ready, 1, 10'000) <= 0) return {};
            const ssize_t n = ::read(fd, buffer, sizeof buffer);
            if (n <= 0) return {};
            text.append(buffer, static_cast<std::size_t>(n));
        }
        return text.substr(0, text.find('\n'));
    }

    pid_t pid_ = -1;
    std::string address_;
};

// A peer that owns NetworkManager's name and then never reads a message: every call to it
// waits in vain.
class SilentNetworkManager {
  public:
    explicit SilentNetworkManager(const std::string& address) {
        if (sd_bus_new(&bus_) < 0) return;
        if (sd_bus_set_address(bus_, address.c_str()) < 0 || sd_bus_set_bus_client(bus_, 1) < 0 ||
            sd_bus_start(bus_) < 0) {
            return;
        }
        owns_ = sd_bus_request_name(bus_, "org.freedesktop.NetworkManager", 0) >= 0;
    }
    ~SilentNetworkManager() { sd_bus_flush_close_unref(bus_); }
    SilentNetworkManager(const SilentNetworkManager&) = delete;
    SilentNetworkManager& operator=(const SilentNetworkManager&) = delete;

    bool ownsTheName() const { return owns_; }

  private:
    sd_bus* bus_ = nullptr;
    bool owns_ = false;
};

enum class Situation { noBus, noNetworkManager, silentNetworkManager };

const char* nameOf(Situation situation) {
    switch (situation) {
        case Situation::noBus:
            return "NoSystemBus";
        case Situation::noNetworkManager:
            return "BusWithoutNetworkManager";
        case Situation::silentNetworkManager:
            return "NetworkManagerThatNeverAnswers";
    }
    return "Unknown";
}

void PrintTo(Situation situation, std::ostream* out) {
    *out << nameOf(situation);
}

class NetworkManagerUnavailable : public ::testing::TestWithParam<Situation> {
  protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "keelbar-nm-bus-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        folder_ = pattern;
        if (GetParam() == Situation::noBus) {
            address_ = "unix:path=" + (folder_ / "absent").string();
            return;
        }
        if (std::system("command -v dbus-daemon >/dev/null 2>&1") != 0) {
            GTEST_SKIP() << "dbus-daemon is not installed";
        }
        bus_ = std::make_unique<PrivateBus>(folder_);
        ASSERT_FALSE(bus_->address().empty()) << "the private bus did not come up";
        address_ = bus_->address();
        if (GetParam() == Situation::silentNetworkManager) {
            peer_ = std::make_unique<SilentNetworkManager>(address_);
            ASSERT_TRUE(peer_->ownsTheName());
        }
    }
    void TearDown() override {
        peer_.reset();
        bus_.reset();
        if (!folder_.empty()) fs::remove_all(folder_);
    }

    struct Outcome {
        int status;
        std::string out;
        std::string err;
    };

    // One command of the command line over the NetworkManager seams, as the program runs it.
    Outcome run(const std::string& command, const std::vector<std::string>& words) {
        SDBusNMClient client(address_);
        NMToolRunner tool(client);
        NMConnectionStarter starter(client);
        testing::FakePlatform platform;
        std::ostringstream out;
        std::ostringstream err;
        const int status =
            CLI::run(command, words, {tool, starter, platform.uptime, platform.clock}, out, err);
        return {status, out.str(), err.str()};
    }

    fs::path folder_;
    std::string address_;
    std::unique_ptr<PrivateBus> bus_;
    std::unique_ptr<SilentNetworkManager> peer_;
};

TEST_P(NetworkManagerUnavailable, ListingPrintsNothingAndSucceeds) {
    const Outcome listed = run("--list", {});
    EXPECT_EQ(listed.status, 0);
    EXPECT_EQ(listed.out, "");
    EXPECT_EQ(listed.err, "");
}

TEST_P(NetworkManagerUnavailable, SwitchingNamesNoVPN) {
    const Outcome connected = run("--connect", {"Office"});
    EXPECT_EQ(connected.status, 2);
    EXPECT_EQ(connected.out, "");
    EXPECT_EQ(connected.err, "No single VPN matches \"Office\". Available: \n");
}

TEST_P(NetworkManagerUnavailable, EveryToolCommandGivesEmptyOutput) {
    SDBusNMClient client(address_);
    NMToolRunner tool(client);
    for (const std::vector<std::string>& arguments :
         std::vector<std::vector<std::string>>{{"--nc", "list"},
                                               {"--nc", "status", office},
                                               {"--nc", "stop", office},
                                               {"--nc", "list"}}) {
        EXPECT_EQ(tool.run(arguments), "") << ::testing::PrintToString(arguments);
    }
}

TEST_P(NetworkManagerUnavailable, StartingAConnectionIsRefused) {
    SDBusNMClient client(address_);
    NMConnectionStarter starter(client);
    EXPECT_FALSE(starter.start(office));
    // A second attempt on the same client is refused too, not stuck on the first.
    EXPECT_FALSE(starter.start(office));
}

INSTANTIATE_TEST_SUITE_P(Situations, NetworkManagerUnavailable,
                         ::testing::Values(Situation::noBus, Situation::noNetworkManager,
                                           Situation::silentNetworkManager),
                         [](const ::testing::TestParamInfo<Situation>& situation) {
                             return std::string(nameOf(situation.param));
                         });

}  // namespace
}  // namespace keelbar
