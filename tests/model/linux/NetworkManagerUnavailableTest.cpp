// What the back end says when NetworkManager cannot be asked: no system bus at all, a bus
// that never answers, a bus without NetworkManager on it, and a NetworkManager that owns its
// name but never answers. Each read ends within the back end's call timeout; the ctest
// timeout catches one that hangs, and so a destructor that waits for a hung peer.

#include "model/linux/NetworkManagerBackend.h"

#include <sys/socket.h>
#include <sys/un.h>
#include <systemd/sd-bus.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <memory>
#include <string>

#include "tests/support/Eventually.h"
#include "tests/support/FakeDebugLog.h"
#include "tests/support/FakeNetworkManager.h"
#include "tests/support/PrivateBus.h"
#include "tests/support/TemporaryFolder.h"

namespace keelbar {
namespace {

const Untranslated english;
// The constructor wants a log, but no test here looks into it, so all share one.
testing::FakeDebugLog debugLog;

using testing::eventually;
using testing::PrivateBus;
using namespace std::chrono_literals;

const std::string office = "6A4E2C1B-1D2F-4A5B-9C8D-7E6F5A4B3C2D";
const std::string notRunning =
    "NetworkManager is not running (org.freedesktop.NetworkManager "
    "has no owner on the system bus)";

// A peer that owns NetworkManager's name and then never reads a message: every call to it
// waits in vain.
class SilentNetworkManager {
  public:
    // Any step that fails leaves owns_ false, which the tests check before they rely on the peer.
    // Requesting the name waits for the bus's answer, so the name is taken by the time the
    // constructor returns. From then on nothing processes the connection, and calls sent to the
    // name stay unanswered.
    explicit SilentNetworkManager(const std::string& address) {
        if (sd_bus_new(&bus_) < 0) return;
        if (sd_bus_set_address(bus_, address.c_str()) < 0 || sd_bus_set_bus_client(bus_, 1) < 0 ||
            sd_bus_start(bus_) < 0) {
            return;
        }
        owns_ = sd_bus_request_name(bus_, "org.freedesktop.NetworkManager", 0) >= 0;
    }
    ~SilentNetworkManager() { sd_bus_flush_close_unref(bus_); }
    // The object owns the bare connection handle, and a copy would close it a second time.
    SilentNetworkManager(const SilentNetworkManager&) = delete;
    SilentNetworkManager& operator=(const SilentNetworkManager&) = delete;

    bool ownsTheName() const { return owns_; }

  private:
    sd_bus* bus_ = nullptr;
    bool owns_ = false;
};

// A socket that takes connections into its backlog and never answers: a hung bus.
class HungBus {
  public:
    // Nothing ever calls accept(). The kernel completes connections into the backlog by itself, so
    // a client connects without trouble and then waits for a greeting that does not come.
    explicit HungBus(const std::string& path) : fd_(::socket(AF_UNIX, SOCK_STREAM, 0)) {
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        // The address starts out zeroed and at most one byte less than the array is copied, so the
        // path keeps its ending zero.
        std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
        // The steps stop at the first failure, and listening_ is true only if all of them worked.
        listening_ =
            fd_ >= 0 &&
            ::bind(fd_, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0 &&
            ::listen(fd_, 8) == 0;
    }
    ~HungBus() {
        if (fd_ >= 0) ::close(fd_);
    }
    HungBus(const HungBus&) = delete;
    HungBus& operator=(const HungBus&) = delete;

    bool listening() const { return listening_; }

  private:
    int fd_;
    bool listening_ = false;
};

// A new situation needs a name in nameOf(), its address and expected text in SetUp(), and a place
// in the list of Values below.
enum class Situation { noBus, hungBus, noNetworkManager, silentNetworkManager };

// The names become part of the test names, where GoogleTest takes only letters, digits and
// underscores, each name once.
const char* nameOf(Situation situation) {
    switch (situation) {
        case Situation::noBus:
            return "NoSystemBus";
        case Situation::hungBus:
            return "ABusThatNeverAnswers";
        case Situation::noNetworkManager:
            return "BusWithoutNetworkManager";
        case Situation::silentNetworkManager:
            return "NetworkManagerThatNeverAnswers";
    }
    return "Unknown";
}

// GoogleTest finds this by the argument's type and prints the name instead of a bare value when a
// test fails.
void PrintTo(Situation situation, std::ostream* out) {
    *out << nameOf(situation);
}

class NetworkManagerUnavailable : public ::testing::TestWithParam<Situation> {
  protected:
    // Settles for each situation which address the back end is given and which sentence it must
    // answer with. The first two situations return early because they need no dbus-daemon, so they
    // run even where it is not installed.
    void SetUp() override {
        const std::string socket = std::string(folder_.path()) + "/hung";
        switch (GetParam()) {
            case Situation::noBus:
                // Nothing is ever created at this path, so connecting fails at once with "No such
                // file or directory".
                address_ = "unix:path=" + std::string(folder_.path()) + "/absent";
                expected_ =
                    "cannot reach the system bus at " + address_ + " (No such file or directory)";
                return;
            case Situation::hungBus:
                hung_ = std::make_unique<HungBus>(socket);
                ASSERT_TRUE(hung_->listening());
                address_ = "unix:path=" + socket;
                // Connecting to the hung socket succeeds, so what ends the attempt is the call
                // timeout, not a refused connection.
                expected_ =
                    "cannot reach the system bus at " + address_ + " (Connection timed out)";
                return;
            case Situation::noNetworkManager:
                expected_ = notRunning;
                break;
            case Situation::silentNetworkManager:
                // The 0.3 s is the callTimeout of 300 ms set in options(). Change both together.
                expected_ = "NetworkManager did not answer within 0.3 s";
                break;
        }
        if (!PrivateBus::available()) GTEST_SKIP() << "dbus-daemon is not installed";
        bus_ = std::make_unique<PrivateBus>(folder_.path());
        ASSERT_FALSE(bus_->address().empty()) << "the private bus did not come up";
        address_ = bus_->address();
        // The peer can only take the name on a bus that is already running.
        if (GetParam() == Situation::silentNetworkManager) {
            peer_ = std::make_unique<SilentNetworkManager>(address_);
            ASSERT_TRUE(peer_->ownsTheName());
        }
    }
    // The peer leaves its bus before the bus is stopped. Both are null in the situations that
    // start no bus.
    void TearDown() override {
        peer_.reset();
        bus_.reset();
    }

    // With a first wait of 5 s and calls that give up after 300 ms, the first read lasts long
    // enough to hear the outcome. A wait shorter than the call timeout would give "has not
    // answered yet" instead.
    NetworkManagerBackend::Options options(Seconds firstReadWait) const {
        NetworkManagerBackend::Options chosen{
            address_, {}, firstReadWait, [] { return TimePoint{}; }};
        chosen.callTimeout = 300ms;
        return chosen;
    }

    TemporaryFolder folder_;
    std::string address_;
    std::string expected_;
    std::unique_ptr<HungBus> hung_;
    std::unique_ptr<PrivateBus> bus_;
    std::unique_ptr<SilentNetworkManager> peer_;
};

TEST_P(NetworkManagerUnavailable, TheFirstReadSaysWhatIsMissing) {
    NetworkManagerBackend backend(options(5s), english, debugLog);
    const VPNReading reading = backend.read();
    EXPECT_EQ(reading.unreachable, expected_);
    EXPECT_TRUE(reading.configurations.empty());
}

// No read comes first: start() has to find out for itself what is missing, and refuses in the same
// words a read would use.
TEST_P(NetworkManagerUnavailable, SwitchingIsRefusedWithTheReason) {
    NetworkManagerBackend backend(options(5s), english, debugLog);
    EXPECT_EQ(backend.start(office).refusal, expected_);
    // A second attempt is refused too, not stuck on the first.
    EXPECT_EQ(backend.start(office).refusal, expected_);
    EXPECT_EQ(backend.stop(office).refusal, expected_);
}

INSTANTIATE_TEST_SUITE_P(Situations, NetworkManagerUnavailable,
                         ::testing::Values(Situation::noBus, Situation::hungBus,
                                           Situation::noNetworkManager,
                                           Situation::silentNetworkManager),
                         [](const ::testing::TestParamInfo<Situation>& situation) {
                             return std::string(nameOf(situation.param));
                         });

// The tray does not wait: it hears "not answered yet" at once, and of the outcome later.
TEST(NetworkManagerNotAnswering, ATrayThatDoesNotWaitIsToldLater) {
    if (!PrivateBus::available()) GTEST_SKIP() << "dbus-daemon is not installed";
    TemporaryFolder folder;
    PrivateBus bus(folder.path());
    ASSERT_FALSE(bus.address().empty());
    SilentNetworkManager peer(bus.address());
    ASSERT_TRUE(peer.ownsTheName());

    // A first wait of 0 s makes read() return at once with whatever is known, while the call to
    // the silent peer goes on for up to 500 ms.
    NetworkManagerBackend::Options options{bus.address(), {}, 0s, [] { return TimePoint{}; }};
    options.callTimeout = 500ms;
    NetworkManagerBackend backend(options, english, debugLog);
    // The listener is in place before the first read, so the change that comes with the timeout
    // cannot slip by unheard.
    testing::FirstChange change(backend);
    EXPECT_EQ(backend.read().unreachable, "NetworkManager has not answered yet");
    ASSERT_TRUE(change.heard());
    EXPECT_EQ(backend.read().unreachable, "NetworkManager did not answer within 0.5 s");
}

TEST(NetworkManagerNotAnswering, TheBusAppearingLaterIsFound) {
    if (!PrivateBus::available()) GTEST_SKIP() << "dbus-daemon is not installed";
    TemporaryFolder folder;
    // The address follows from the folder alone, so the back end can be pointed at it before the
    // bus exists. The bus started later in the same folder listens there.
    const std::string address = PrivateBus::addressIn(folder.path());
    NetworkManagerBackend::Options options{address, {}, 5s, [] { return TimePoint{}; }};
    // The back end tries again ten times a second, so the late bus is found well within the test's
    // patience.
    options.retryInterval = 100ms;
    NetworkManagerBackend backend(options, english, debugLog);
    EXPECT_EQ(backend.read().unreachable,
              "cannot reach the system bus at " + address + " (No such file or directory)");

    PrivateBus bus(folder.path());
    ASSERT_FALSE(bus.address().empty());
    // The fake connects without taking its name. The profile is added first, so it is already
    // there when takeName() makes NetworkManager appear to the back end.
    testing::FakeNetworkManager nm(bus.address(), false);
    ASSERT_TRUE(nm.ready());
    nm.addProfile({office, "Office", "wireguard", ""}, false);
    nm.takeName();
    // One profile can only be read if the back end found the bus, then NetworkManager on it,
    // without being built again.
    ASSERT_TRUE(eventually(backend, [&] { return backend.read().configurations.size() == 1; }));
}

struct AddressCase {
    // Null stands for a variable that is not set and "" for one set to nothing. Both lead to the
    // standard socket.
    const char* fromEnvironment;
    std::string address;
};

// Null is sorted out first, because a std::string must not be built from it.
void PrintTo(const AddressCase& addressCase, std::ostream* out) {
    *out << (addressCase.fromEnvironment != nullptr
                 ? ::testing::PrintToString(std::string(addressCase.fromEnvironment))
                 : "unset");
}

class SystemBusAddress : public ::testing::TestWithParam<AddressCase> {};

TEST_P(SystemBusAddress, FollowsTheEnvironmentElseTheStandardSocket) {
    EXPECT_EQ(NetworkManagerBackend::systemBusAddress(GetParam().fromEnvironment),
              GetParam().address);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SystemBusAddress,
    ::testing::Values(AddressCase{nullptr, "unix:path=/run/dbus/system_bus_socket"},
                      AddressCase{"", "unix:path=/run/dbus/system_bus_socket"},
                      AddressCase{"unix:path=/tmp/elsewhere", "unix:path=/tmp/elsewhere"}));

}  // namespace
}  // namespace keelbar
