// What NetworkManager refused to read, or did not answer, is asked again after a wait that
// grows with each failure, until it is read or gone; and a bus that closes the connection
// right after taking it is not reconnected to in a tight loop. The waits are the back end's
// real ones, kept short through its options.

#include <systemd/sd-bus.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "model/linux/NetworkManagerBackend.h"
#include "tests/support/Eventually.h"
#include "tests/support/FakeDebugLog.h"
#include "tests/support/FakeNetworkManager.h"
#include "tests/support/PrivateBus.h"
#include "tests/support/TemporaryFolder.h"

namespace keelbar {
namespace {

const Untranslated english;
testing::FakeDebugLog debugLog;

using testing::eventually;
using testing::FakeNetworkManager;
using testing::PrivateBus;
using Fault = FakeNetworkManager::Fault;
using namespace std::chrono_literals;

const std::string office = "6A4E2C1B-1D2F-4A5B-9C8D-7E6F5A4B3C2D";
const std::string home = "0F1E2D3C-4B5A-6978-8796-A5B4C3D2E1F0";
const std::string branch = "22222222-2222-3333-4444-555555555555";
const std::string officeConfig = "/org/freedesktop/NetworkManager/IP4Config/7";

// A NetworkManager with an OpenVPN profile and a WireGuard one, neither active, and the
// addresses of the IPv4 configuration an Office connection will use.
class NetworkManagerRetryTest : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!PrivateBus::available()) GTEST_SKIP() << "dbus-daemon is not installed";
        bus = std::make_unique<PrivateBus>(folder.path());
        ASSERT_FALSE(bus->address().empty()) << "the private bus did not come up";
        nm = std::make_unique<FakeNetworkManager>(bus->address(), false);
        ASSERT_TRUE(nm->ready());
        officePath = nm->addProfile(
            {office, "Office", "vpn", "org.freedesktop.NetworkManager.openvpn"}, false);
        homePath = nm->addProfile({home, "Home", "wireguard", ""}, false);
        nm->setAddresses(officeConfig, {"10.8.0.6"});
        nm->takeName();
    }
    void TearDown() override {
        backend.reset();
        nm.reset();
        bus.reset();
    }

    // Reads time out after 0.3 s; the first wait before asking again is a quarter of the
    // retry interval.
    NetworkManagerBackend& start() {
        NetworkManagerBackend::Options options{
            bus->address(), {}, Seconds(5), [] { return TimePoint{}; }};
        options.callTimeout = 300ms;
        options.retryInterval = 100ms;
        backend = std::make_unique<NetworkManagerBackend>(options, english, debugLog);
        EXPECT_EQ(backend->read().unreachable, std::nullopt);
        return *backend;
    }

    std::vector<std::string> names() {
        std::vector<std::string> listed;
        for (const auto& configuration : backend->read().configurations) {
            listed.push_back(configuration.name);
        }
        return listed;
    }

    bool statusIs(const std::string& id, VPNStatus status) {
        for (const auto& one : backend->read().configurations) {
            if (one.id == id) return one.status == status;
        }
        return false;
    }

    std::optional<std::string> addressOf(const std::string& id) {
        for (const auto& one : backend->read().configurations) {
            if (one.id == id) return one.address;
        }
        return std::nullopt;
    }

    int callsTo(const std::string& path) {
        const auto record = nm->record();
        const auto found = record.callsTo.find(path);
        return found != record.callsTo.end() ? found->second : 0;
    }

    TemporaryFolder folder;
    std::unique_ptr<PrivateBus> bus;
    std::unique_ptr<FakeNetworkManager> nm;
    std::unique_ptr<NetworkManagerBackend> backend;
    std::string officePath;
    std::string homePath;
};

// A read that fails once: in the load (where a read left unanswered fails the load as a
// whole, which is tried again already), or after it.
struct FailedRead {
    const char* name;
    bool inTheLoad;
    Fault fault;
};

void PrintTo(const FailedRead& read, std::ostream* out) {
    *out << read.name;
}

class NetworkManagerFailedRead : public NetworkManagerRetryTest,
                                 public ::testing::WithParamInterface<FailedRead> {};

const auto failedReads = ::testing::Values(FailedRead{"RefusedInTheLoad", true, Fault::refused},
                                           FailedRead{"RefusedLater", false, Fault::refused},
                                           FailedRead{"UnansweredLater", false, Fault::silent});

std::string nameOf(const ::testing::TestParamInfo<FailedRead>& read) {
    return read.param.name;
}

TEST_P(NetworkManagerFailedRead, OfAnActiveConnectionIsAskedAgainAndItCanBeStopped) {
    nm->failNext("GetAll", GetParam().fault);
    std::string active;
    if (GetParam().inTheLoad) {
        active = nm->addActive({office, "vpn", 2, "/"});
        start();
    } else {
        start();
        active = nm->addActive({office, "vpn", 2, "/"});
    }
    ASSERT_TRUE(eventually(*backend, [&] { return statusIs(office, VPNStatus::connected); }));
    EXPECT_EQ(callsTo(active), 2);

    EXPECT_TRUE(backend->stop(office).accepted());
    ASSERT_TRUE(eventually(*backend, [&] { return statusIs(office, VPNStatus::disconnected); }));
    EXPECT_EQ(nm->record().deactivated, std::vector<std::string>{active});
}

TEST_P(NetworkManagerFailedRead, OfAnAddressIsAskedAgain) {
    nm->failNext("Get", GetParam().fault, 1, officeConfig);
    if (GetParam().inTheLoad) {
        nm->addActive({office, "vpn", 2, officeConfig});
        start();
    } else {
        start();
        nm->addActive({office, "vpn", 2, officeConfig});
    }
    ASSERT_TRUE(eventually(*backend, [&] { return addressOf(office).has_value(); }));
    EXPECT_EQ(addressOf(office), "10.8.0.6");
    EXPECT_EQ(callsTo(officeConfig), 2);
}

INSTANTIATE_TEST_SUITE_P(Reads, NetworkManagerFailedRead, failedReads, nameOf);

// A profile's settings read after the load: of one that was added, or renamed. A refusal in
// the load fails the load.
struct FailedSettingsRead {
    const char* name;
    bool renamed;
    Fault fault;
};

void PrintTo(const FailedSettingsRead& read, std::ostream* out) {
    *out << read.name;
}

class NetworkManagerFailedSettingsRead : public NetworkManagerRetryTest,
                                         public ::testing::WithParamInterface<FailedSettingsRead> {
};

TEST_P(NetworkManagerFailedSettingsRead, IsAskedAgain) {
    start();
    ASSERT_EQ(names(), (std::vector<std::string>{"Home", "Office"}));
    nm->failNext("GetSettings", GetParam().fault);
    std::string path = homePath;
    std::vector<std::string> expected{"Home", "Office"};
    if (GetParam().renamed) {
        nm->renameProfile(homePath, "Home 2");
        expected.front() = "Home 2";
    } else {
        path = nm->addProfile({branch, "Branch", "wireguard", ""});
        expected.insert(expected.begin(), "Branch");
    }
    ASSERT_TRUE(eventually(*backend, [&] { return names() == expected; }));
    // A renamed profile was read once in the load.
    EXPECT_EQ(callsTo(path), GetParam().renamed ? 3 : 2);
}

INSTANTIATE_TEST_SUITE_P(
    Reads, NetworkManagerFailedSettingsRead,
    ::testing::Values(FailedSettingsRead{"OfAnAddedProfileRefused", false, Fault::refused},
                      FailedSettingsRead{"OfAnAddedProfileUnanswered", false, Fault::silent},
                      FailedSettingsRead{"OfARenamedProfileRefused", true, Fault::refused}),
    [](const ::testing::TestParamInfo<FailedSettingsRead>& read) {
        return std::string(read.param.name);
    });

// An object whose read failed and that is then gone. Beside it a Home connection whose read
// fails twice, first unanswered: it is read only after the gone object's first wait has
// passed, so once it is read, the gone object would have been asked again if it were.
struct GoneObject {
    const char* name;
    // Makes the object and plans its read's failure; returns its path.
    std::string (*make)(FakeNetworkManager& nm);
    // Takes it away once its read was sent.
    void (*remove)(FakeNetworkManager& nm, const std::string& path);
};

void PrintTo(const GoneObject& gone, std::ostream* out) {
    *out << gone.name;
}

class NetworkManagerGoneObject : public NetworkManagerRetryTest,
                                 public ::testing::WithParamInterface<GoneObject> {};

TEST_P(NetworkManagerGoneObject, IsNotAskedAgain) {
    start();
    const std::string gone = GetParam().make(*nm);
    const std::string marker = nm->addActive({home, "wireguard", 2, "/"}, false);
    nm->failNext("GetAll", Fault::silent, 1, marker);
    nm->failNext("GetAll", Fault::refused, 1, marker);
    nm->announceActives();
    GetParam().remove(*nm, gone);
    ASSERT_TRUE(eventually(*backend, [&] { return statusIs(home, VPNStatus::connected); }));
    EXPECT_EQ(callsTo(marker), 3);
    EXPECT_EQ(callsTo(gone), 1);
    EXPECT_FALSE(statusIs(office, VPNStatus::connected));
    EXPECT_EQ(names(), (std::vector<std::string>{"Home", "Office"}));
}

INSTANTIATE_TEST_SUITE_P(
    Objects, NetworkManagerGoneObject,
    ::testing::Values(
        GoneObject{"AnActiveConnectionAnsweredAsUnknown",
                   [](FakeNetworkManager& nm) {
                       const std::string path = nm.addActive({office, "vpn", 2, "/"}, false);
                       nm.failNext("GetAll", Fault::gone, 1, path);
                       return path;
                   },
                   [](FakeNetworkManager&, const std::string&) {}},
        GoneObject{"AnActiveConnectionNoLongerListed",
                   [](FakeNetworkManager& nm) {
                       const std::string path = nm.addActive({office, "vpn", 2, "/"}, false);
                       nm.failNext("GetAll", Fault::silent, 1, path);
                       return path;
                   },
                   [](FakeNetworkManager& nm, const std::string& path) { nm.removeActive(path); }},
        GoneObject{
            "AProfileRemoved",
            [](FakeNetworkManager& nm) {
                nm.failNext("GetSettings", Fault::silent);
                return nm.addProfile({branch, "Branch", "wireguard", ""});
            },
            [](FakeNetworkManager& nm, const std::string& path) { nm.removeProfile(path); }}),
    [](const ::testing::TestParamInfo<GoneObject>& gone) { return std::string(gone.param.name); });

// Hears of every connection the bus daemon takes, from its NameOwnerChanged signal for the
// new unique name, and notes when.
class ConnectionWatcher {
  public:
    using Moment = std::chrono::steady_clock::time_point;

    explicit ConnectionWatcher(const std::string& address) {
        if (sd_bus_new(&bus_) < 0) return;
        if (sd_bus_set_address(bus_, address.c_str()) < 0 || sd_bus_set_bus_client(bus_, 1) < 0 ||
            sd_bus_start(bus_) < 0) {
            return;
        }
        watching_ = sd_bus_add_match(bus_, nullptr,
                                     "type='signal',sender='org.freedesktop.DBus',"
                                     "member='NameOwnerChanged'",
                                     &ConnectionWatcher::onSignal, this) >= 0;
    }
    ~ConnectionWatcher() { sd_bus_flush_close_unref(bus_); }
    ConnectionWatcher(const ConnectionWatcher&) = delete;
    ConnectionWatcher& operator=(const ConnectionWatcher&) = delete;

    bool watching() const { return watching_; }

    // When the first `count` connections after this one came up; waits at most five seconds.
    std::vector<Moment> connections(std::size_t count) {
        const auto deadline = std::chrono::steady_clock::now() + 5s;
        while (arrivals_.size() < count) {
            while (sd_bus_process(bus_, nullptr) > 0) {
            }
            const auto left = deadline - std::chrono::steady_clock::now();
            if (arrivals_.size() >= count || left <= 0s) break;
            sd_bus_wait(bus_,
                        static_cast<std::uint64_t>(
                            std::chrono::duration_cast<std::chrono::microseconds>(left).count()));
        }
        return arrivals_;
    }

  private:
    static int onSignal(sd_bus_message* message, void* userdata, sd_bus_error*) {
        const char* name = nullptr;
        const char* before = nullptr;
        const char* after = nullptr;
        if (sd_bus_message_read(message, "sss", &name, &before, &after) < 0) return 0;
        if (name[0] == ':' && before[0] == '\0' && std::strcmp(name, after) == 0) {
            static_cast<ConnectionWatcher*>(userdata)->arrivals_.push_back(
                std::chrono::steady_clock::now());
        }
        return 0;
    }

    sd_bus* bus_ = nullptr;
    bool watching_ = false;
    std::vector<Moment> arrivals_;
};

TEST(NetworkManagerRefusedSubscription, IsNotReconnectedToInATightLoop) {
    if (!PrivateBus::available()) GTEST_SKIP() << "dbus-daemon is not installed";
    TemporaryFolder folder;
    // Fewer subscriptions than the back end makes: the daemon refuses one, and sd-bus closes
    // the connection.
    PrivateBus bus(folder.path(), 2);
    ASSERT_FALSE(bus.address().empty()) << "the private bus did not come up";
    ConnectionWatcher watcher(bus.address());
    ASSERT_TRUE(watcher.watching());

    NetworkManagerBackend::Options options{bus.address(), {}, 0s, [] { return TimePoint{}; }};
    options.retryInterval = 100ms;
    NetworkManagerBackend backend(options, english, debugLog);
    const auto arrivals = watcher.connections(5);
    ASSERT_EQ(arrivals.size(), 5u);
    // The waits between them double from a quarter of the retry interval: 25, 50, 100 and
    // 200 ms. How soon the watcher hears of each connection varies a little.
    EXPECT_GE(arrivals.back() - arrivals.front(), 300ms);
    EXPECT_GE(arrivals[4] - arrivals[3], 150ms);
}

}  // namespace
}  // namespace keelbar
