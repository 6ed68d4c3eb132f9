// The back end against a NetworkManager played on a private bus: the load, the signals that
// keep the cache current, switching, failures, connect times, and NetworkManager leaving and
// coming back.

#include "model/linux/NetworkManagerBackend.h"

#include <gtest/gtest.h>

#include <cstdio>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "menubar/core/RowAppearance.h"
#include "model/VPNManager.h"
#include "tests/support/Eventually.h"
#include "tests/support/FakeDebugLog.h"
#include "tests/support/FakeNetworkManager.h"
#include "tests/support/FakePlatform.h"
#include "tests/support/FakeTranslator.h"
#include "tests/support/PrivateBus.h"
#include "tests/support/TemporaryFolder.h"

namespace keelbar {
namespace {

const Untranslated english;
testing::FakeDebugLog debugLog;

using testing::eventually;
using testing::FakeNetworkManager;
using testing::PrivateBus;
using namespace std::chrono_literals;

const std::string office = "6A4E2C1B-1D2F-4A5B-9C8D-7E6F5A4B3C2D";
const std::string home = "0F1E2D3C-4B5A-6978-8796-A5B4C3D2E1F0";
const std::string wired = "11111111-2222-3333-4444-555555555555";
const std::string noSuchConfiguration = "no VPN configuration with this identifier";
const std::string notRunning =
    "NetworkManager is not running (org.freedesktop.NetworkManager "
    "has no owner on the system bus)";
// The half second is deliberate: the time is later read back by a second backend and compared for
// equality, so a store that kept whole seconds would fail.
const TimePoint connectedAt{Seconds(1'700'000'123.5)};

class NetworkManagerBackendTest : public ::testing::Test {
  protected:
    // A skip or a failed assertion here keeps the test body from running, but TearDown() still
    // runs, so it has to cope with pointers that were never set.
    void SetUp() override {
        if (!PrivateBus::available()) GTEST_SKIP() << "dbus-daemon is not installed";
        bus = std::make_unique<PrivateBus>(folder.path());
        ASSERT_FALSE(bus->address().empty()) << "the private bus did not come up";
        startNetworkManager();
    }
    void TearDown() override {
        // The users of the bus go before the bus itself, so neither the backend nor the fake sees
        // its connection break during cleanup.
        backend.reset();
        nm.reset();
        bus.reset();
    }

    // A NetworkManager with an OpenVPN profile, up since before Keelbar looked, a WireGuard
    // profile and a wired one.
    void startNetworkManager() {
        nm = std::make_unique<FakeNetworkManager>(bus->address(), false);
        ASSERT_TRUE(nm->ready());
        officePath = nm->addProfile(
            {office, "Office", "vpn", "org.freedesktop.NetworkManager.openvpn"}, false);
        homePath = nm->addProfile({home, "Home", "wireguard", ""}, false);
        nm->addProfile({wired, "Wired", "802-3-ethernet", ""}, false);
        // Two addresses are given, and the details are expected to show the first, 10.8.0.6.
        nm->setAddresses(officeConfig, {"10.8.0.6", "10.9.0.1"});
        // State 2 is activated, so Office reads as connected from the first load. The path is kept
        // to check later which connection was taken down.
        officeActive = nm->addActive({office, "vpn", 2, officeConfig});
        nm->addActive({wired, "802-3-ethernet", 2, "/org/freedesktop/NetworkManager/IP4Config/9"});
        // Taken last, when the profiles and connections are in place. A backend that is already
        // waiting for the name would otherwise load a half-built state.
        nm->takeName();
    }

    NetworkManagerBackend& start(bool synchronous = false, Seconds probeInterval = 1s,
                                 const Translator& translator = english) {
        NetworkManagerBackend::Options options{bus->address(),
                                               std::string(folder.path()) + "/connect-times",
                                               Seconds(5), [] { return connectedAt; }};
        options.retryInterval = 100ms;
        options.synchronous = synchronous;
        options.probeInterval = probeInterval;
        options.probeTimeout = 200ms;
        backend = std::make_unique<NetworkManagerBackend>(options, translator, debugLog);
        return *backend;
    }

    // Needs start() first. The names keep the order of the reading, which is alphabetical, so
    // tests can use front() and back() to find a given profile.
    std::vector<std::string> names() {
        std::vector<std::string> listed;
        for (const auto& configuration : backend->read().configurations) {
            listed.push_back(configuration.name);
        }
        return listed;
    }

    std::optional<VPNConfiguration> configuration(const std::string& id) {
        return configurationIn(*backend, id);
    }
    static std::optional<VPNConfiguration> configurationIn(NetworkManagerBackend& vpns,
                                                           const std::string& id) {
        for (const auto& one : vpns.read().configurations) {
            if (one.id == id) return one;
        }
        return std::nullopt;
    }

    // What a connected configuration's reading adds: its address and when it came up.
    struct Details {
        std::optional<std::string> address;
        std::optional<TimePoint> since;
        bool operator==(const Details&) const = default;
    };
    static Details detailsIn(NetworkManagerBackend& vpns, const std::string& id) {
        const auto found = configurationIn(vpns, id);
        if (!found) return {};
        return {found->address, found->connectedSince};
    }

    // Gives false for a profile that is not listed as well as for another status, so it can be
    // polled before the profile appears.
    bool statusIs(const std::string& id, VPNStatus status) {
        const auto found = configuration(id);
        return found && found->status == status;
    }

    bool failureIs(const std::string& id, const std::string& failure) {
        const auto found = configuration(id);
        // A configuration without a failure holds an empty optional, which never equals a text, so
        // polling goes on until a failure is set.
        return found && found->failure == failure;
    }

    const std::string officeConfig = "/org/freedesktop/NetworkManager/IP4Config/7";
    // Declared before the bus and the backend, so the folder they were given is destroyed after
    // them.
    TemporaryFolder folder;
    std::unique_ptr<PrivateBus> bus;
    std::unique_ptr<FakeNetworkManager> nm;
    std::unique_ptr<NetworkManagerBackend> backend;
    std::string officePath;
    std::string homePath;
    std::string officeActive;
};

TEST_F(NetworkManagerBackendTest, TheFirstReadGivesTheLoadedVPNs) {
    auto& vpns = start();
    const VPNReading reading = vpns.read();
    EXPECT_EQ(reading.unreachable, std::nullopt);
    EXPECT_EQ(reading.configurations,
              (std::vector<VPNConfiguration>{
                  {home, "Home", "wireguard", VPNStatus::disconnected, std::nullopt, std::nullopt,
                   std::nullopt},
                  // Up before Keelbar looked: no connect time, and never "now".
                  {office, "Office", "openvpn", VPNStatus::connected, "10.8.0.6", std::nullopt,
                   std::nullopt}}));
}

TEST_F(NetworkManagerBackendTest, ManyProfilesAreAllLoadedThoughTheBusLimitsWaitingReplies) {
    // The bus refuses a connection more than 128 waiting replies; asking for every profile's
    // settings at once lost all those past the limit.
    constexpr int added = 600;
    for (int i = 0; i < added; ++i) {
        // Room for the 36 characters of a UUID and the closing zero. The counter fills the first
        // eight hex digits, from 00000000 to 00000257 for 599, so no two profiles share an
        // identifier.
        char uuid[37];
        std::snprintf(uuid, sizeof uuid, "%08X-0000-4000-8000-000000000000", i);
        nm->addProfile({uuid, "VPN " + std::to_string(i), "wireguard", ""}, false);
    }
    auto& vpns = start(true);
    const VPNReading reading = vpns.read();
    EXPECT_EQ(reading.unreachable, std::nullopt);
    // The 600 added here plus Home and Office from the fixture; the wired profile does not count.
    EXPECT_EQ(reading.configurations.size(), added + 2u);
}

TEST_F(NetworkManagerBackendTest, ReadsAreAnsweredFromTheCacheWithoutACall) {
    auto& vpns = start();
    ASSERT_EQ(vpns.read().configurations.size(), 2u);
    const int before = nm->record().totalCalls;
    for (int round = 0; round < 5; ++round) {
        vpns.read();
    }
    EXPECT_EQ(nm->record().totalCalls, before);
}

TEST_F(NetworkManagerBackendTest, ARenamedProfileIsReadAgainAlone) {
    auto& vpns = start();
    ASSERT_EQ(names(), (std::vector<std::string>{"Home", "Office"}));
    // Made only after the load, so that what it hears is the rename.
    testing::FirstChange change(vpns);
    const auto before = nm->record().calls;

    nm->renameProfile(officePath, "Zurich\r\noffice");
    // The CR LF pair turns into one space, and "Zurich office" sorts after "Home", so the renamed
    // profile is still the last.
    ASSERT_TRUE(eventually(vpns, [&] { return names().back() == "Zurich office"; }));
    const auto after = nm->record().calls;
    // One more GetSettings and still a single ListConnections: the signal leads to reading that
    // one profile again, not the whole list.
    EXPECT_EQ(after.at("GetSettings"), before.at("GetSettings") + 1);
    EXPECT_EQ(after.at("ListConnections"), 1);
    EXPECT_TRUE(change.heard());
}

TEST_F(NetworkManagerBackendTest, AddedAndRemovedProfilesFollow) {
    auto& vpns = start();
    ASSERT_EQ(names().size(), 2u);
    nm->addProfile({"22222222-2222-3333-4444-555555555555", "Branch", "vpn",
                    "org.freedesktop.NetworkManager.vpnc"});
    ASSERT_TRUE(eventually(vpns, [&] { return names().size() == 3; }));
    // Branch sorts before Home and Office, so the new profile is put in its place and not
    // appended.
    EXPECT_EQ(names().front(), "Branch");
    nm->removeProfile(homePath);
    ASSERT_TRUE(eventually(vpns, [&] { return names().size() == 2; }));
    EXPECT_EQ(names(), (std::vector<std::string>{"Branch", "Office"}));
}

// polkit's refusal is worded as what the person may not do; NetworkManager's text names only
// its permission.
constexpr const char* notAuthorised = "you are not authorised to control network connections";

TEST_F(NetworkManagerBackendTest, ARefusedActivationIsTheConfigurationsFailure) {
    auto& vpns = start();
    nm->refuseActivations("org.freedesktop.NetworkManager.PermissionDenied",
                          "Not authorized to control networking.");
    ASSERT_TRUE(vpns.start(home).accepted());
    ASSERT_TRUE(eventually(vpns, [&] { return failureIs(home, notAuthorised); }));
    const auto record = nm->record();
    EXPECT_EQ(record.activated, std::vector<std::string>{homePath});
    EXPECT_EQ(record.interactive, std::vector<bool>{true});
    EXPECT_EQ(configuration(office)->failure, std::nullopt);

    // The next switch starts afresh.
    ASSERT_TRUE(vpns.start(home).accepted());
    EXPECT_EQ(configuration(home)->failure, std::nullopt);
    ASSERT_TRUE(eventually(vpns, [&] { return failureIs(home, notAuthorised); }));
}

TEST_F(NetworkManagerBackendTest, PolkitsRefusalIsWhatTheTraysRowShowsInTheUsersLanguage) {
    testing::FakeTranslator german;
    const std::string inGerman = "Sie sind nicht berechtigt, Netzwerkverbindungen zu steuern";
    german.catalogue[notAuthorised] = inGerman;
    auto& vpns = start(false, 1s, german);
    nm->refuseActivations("org.freedesktop.NetworkManager.PermissionDenied",
                          "Not authorized to control networking.");
    testing::FakeClock clock;
    VPNManager manager{{vpns, clock}};
    manager.refresh();
    const auto service = manager.serviceWithID(home);
    ASSERT_NE(service, nullptr);
    manager.setActive(service, true);
    ASSERT_TRUE(eventually(vpns, [&] {
        manager.refresh();
        return service->failure.has_value();
    }));
    const RowAppearance row = rowAppearance(*service, german);
    EXPECT_EQ(row.failure, inGerman);
    EXPECT_EQ(row.toolTip, "Home\n" + inGerman);
}

TEST_F(NetworkManagerBackendTest, AnotherRefusalIsNetworkManagersOwnText) {
    auto& vpns = start();
    nm->refuseActivations("org.freedesktop.NetworkManager.UnknownConnection",
                          "Connection 'Home' is not available");
    ASSERT_TRUE(vpns.start(home).accepted());
    ASSERT_TRUE(
        eventually(vpns, [&] { return failureIs(home, "Connection 'Home' is not available"); }));
}

TEST_F(NetworkManagerBackendTest, ForOneCommandARefusedActivationIsTheStartsOwnAnswer) {
    auto& vpns = start(true);
    nm->refuseActivations("org.freedesktop.NetworkManager.PermissionDenied",
                          "Not authorized to control networking.");
    EXPECT_EQ(vpns.start(home).refusal, notAuthorised);
}

TEST_F(NetworkManagerBackendTest, ForOneCommandAReadHoldsWhatNetworkManagerSaidBeforeIt) {
    start(true);
    // Makes sure the load is done, so that the next read can learn of the activation only from
    // what was sent since.
    ASSERT_TRUE(statusIs(home, VPNStatus::disconnected));
    // Another program activates Home; the very next read, with no waiting, sees it.
    nm->addActive({home, "wireguard", 1, "/"});
    EXPECT_TRUE(statusIs(home, VPNStatus::connecting));
}

TEST_F(NetworkManagerBackendTest, AnActivationSeenComingUpHasItsConnectTimeAndAddress) {
    auto& vpns = start();
    ASSERT_TRUE(vpns.start(home).accepted());
    // Under way at once: handed to NetworkManager, then as NetworkManager tells.
    EXPECT_TRUE(statusIs(home, VPNStatus::connecting));
    ASSERT_TRUE(eventually(vpns, [&] { return !nm->record().activeCreated.empty(); }));
    ASSERT_TRUE(eventually(vpns, [&] { return statusIs(home, VPNStatus::connecting); }));
    const std::string active = nm->record().activeCreated.at(0);
    EXPECT_EQ(detailsIn(vpns, home), Details{});

    nm->setState(active, 2, 1);
    ASSERT_TRUE(eventually(vpns, [&] { return statusIs(home, VPNStatus::connected); }));
    EXPECT_EQ(detailsIn(vpns, home), (Details{std::nullopt, connectedAt}));

    const std::string config = "/org/freedesktop/NetworkManager/IP4Config/12";
    nm->setAddresses(config, {"10.7.0.2"});
    nm->setIp4Config(active, config);
    ASSERT_TRUE(eventually(vpns, [&] { return detailsIn(vpns, home).address == "10.7.0.2"; }));
    nm->setAddresses(config, {"10.7.0.3"});
    ASSERT_TRUE(eventually(vpns, [&] { return detailsIn(vpns, home).address == "10.7.0.3"; }));

    // Another process of the same user finds the same moment.
    NetworkManagerBackend::Options options{bus->address(),
                                           std::string(folder.path()) + "/connect-times",
                                           Seconds(5), [] { return TimePoint{}; }};
    NetworkManagerBackend other(options, english, debugLog);
    EXPECT_EQ(detailsIn(other, home).since, connectedAt);
    EXPECT_EQ(detailsIn(other, office).since, std::nullopt);
}

TEST_F(NetworkManagerBackendTest, AFailedActivationTellsNetworkManagersReason) {
    auto& vpns = start();
    ASSERT_TRUE(vpns.start(home).accepted());
    // start() returns before the fake has created the connection, and at(0) on an empty list would
    // throw.
    ASSERT_TRUE(eventually(vpns, [&] { return !nm->record().activeCreated.empty(); }));
    // State 4 is deactivated, and reason 10 is expected to give the text about the refused login.
    nm->setState(nm->record().activeCreated.at(0), 4, 10);
    ASSERT_TRUE(
        eventually(vpns, [&] { return failureIs(home, "The VPN server refused the login."); }));
    // A failure goes beside the status and does not replace it.
    EXPECT_TRUE(statusIs(home, VPNStatus::disconnected));
}

TEST_F(NetworkManagerBackendTest, AStopWhileTheStartAwaitsAuthorizationIsMadeOnceItExists) {
    auto& vpns = start();
    nm->holdActivations();
    ASSERT_TRUE(vpns.start(home).accepted());
    ASSERT_TRUE(eventually(vpns, [&] { return nm->record().activated.size() == 1u; }));
    EXPECT_TRUE(statusIs(home, VPNStatus::connecting));
    // Switched off while the person is still asked: NetworkManager has no activation yet.
    ASSERT_TRUE(vpns.stop(home).accepted());
    EXPECT_TRUE(statusIs(home, VPNStatus::disconnecting));
    nm->answerHeldActivations();
    ASSERT_TRUE(eventually(vpns, [&] { return !nm->record().deactivated.empty(); }));
    EXPECT_EQ(nm->record().deactivated, nm->record().activeCreated);
    ASSERT_TRUE(eventually(vpns, [&] { return statusIs(home, VPNStatus::disconnected); }));
    EXPECT_EQ(configuration(home)->failure, std::nullopt);
}

TEST_F(NetworkManagerBackendTest, ANetworkManagerThatHangsIsNotAnsweringAndFailsNoSwitch) {
    auto& vpns = start(false, 100ms);
    ASSERT_TRUE(statusIs(office, VPNStatus::connected));
    nm->stopAnswering();
    ASSERT_TRUE(vpns.start(home).accepted());
    // Nothing is claimed while it does not answer: not Office connected, not Home failed.
    ASSERT_TRUE(eventually(vpns, [&] { return vpns.read().unreachable.has_value(); }));
    EXPECT_EQ(vpns.read().unreachable,
              "NetworkManager is not answering: NetworkManager did not answer within 0.2 s");
    EXPECT_TRUE(vpns.read().configurations.empty());

    nm->resumeAnswering();
    ASSERT_TRUE(eventually(vpns, [&] { return !vpns.read().unreachable; }));
    EXPECT_TRUE(statusIs(office, VPNStatus::connected));
    EXPECT_TRUE(statusIs(home, VPNStatus::connecting));
    EXPECT_EQ(configuration(home)->failure, std::nullopt);
}

TEST_F(NetworkManagerBackendTest, StoppingTakesDownTheProfilesConnectionsOnly) {
    auto& vpns = start();
    ASSERT_TRUE(statusIs(office, VPNStatus::connected));
    // Home is not active: accepted, and nothing to do.
    EXPECT_TRUE(vpns.stop(home).accepted());
    EXPECT_TRUE(vpns.stop(office).accepted());
    ASSERT_TRUE(eventually(vpns, [&] { return statusIs(office, VPNStatus::disconnected); }));
    // Exactly one connection was taken down: stopping Home sent nothing, and the active wired
    // connection was left alone.
    EXPECT_EQ(nm->record().deactivated, std::vector<std::string>{officeActive});
    // A stop that was asked for is no failure, though the connection ends in the same state as a
    // failed one.
    EXPECT_EQ(configuration(office)->failure, std::nullopt);
}

TEST_F(NetworkManagerBackendTest, SwitchesOfWhatIsNoListedVPNAreRefused) {
    auto& vpns = start();
    // In turn: an active profile that is no VPN, a name in place of an identifier, one character
    // too many, no UUID at all, a well-formed but unknown UUID, and nothing. The literals are
    // wrapped in std::string because a braced range needs one common element type.
    for (const std::string& id :
         {wired, std::string("Office"), office + "0", std::string("../../etc"),
          std::string("99999999-2222-3333-4444-555555555555"), std::string()}) {
        EXPECT_EQ(vpns.start(id).refusal, noSuchConfiguration) << id;
        EXPECT_EQ(vpns.stop(id).refusal, noSuchConfiguration) << id;
    }
    const auto record = nm->record();
    // The refusals are decided from the cached list, and no switch reaches NetworkManager.
    EXPECT_TRUE(record.activated.empty());
    EXPECT_TRUE(record.deactivated.empty());
}

TEST_F(NetworkManagerBackendTest, ASignalFromAnotherSenderIsIgnored) {
    auto& vpns = start();
    ASSERT_TRUE(statusIs(office, VPNStatus::connected));
    testing::ForeignSender intruder(bus->address());
    // State 4 with reason 10 is what marks a connection as failed when NetworkManager sends it.
    // From another connection to the bus it must change nothing.
    ASSERT_TRUE(intruder.sendStateChanged(nm->record().caller, officeActive, 4, 10));
    // What NetworkManager sends after it arrives after it, too.
    nm->renameProfile(homePath, "Home 2");
    // Once the rename shows, the foreign signal has been dealt with, so the checks below cannot
    // pass merely by being early.
    ASSERT_TRUE(eventually(vpns, [&] { return names().front() == "Home 2"; }));
    EXPECT_TRUE(statusIs(office, VPNStatus::connected));
    EXPECT_EQ(configuration(office)->failure, std::nullopt);
}

TEST_F(NetworkManagerBackendTest, NetworkManagerLeavingAndComingBack) {
    auto& vpns = start();
    ASSERT_EQ(names().size(), 2u);
    nm->releaseName();
    ASSERT_TRUE(eventually(vpns, [&] { return vpns.read().unreachable == notRunning; }));
    EXPECT_TRUE(vpns.read().configurations.empty());
    EXPECT_EQ(vpns.start(office).refusal, notRunning);
    EXPECT_EQ(detailsIn(vpns, office), Details{});

    nm->takeName();
    ASSERT_TRUE(eventually(vpns, [&] { return names().size() == 2; }));
    EXPECT_EQ(vpns.read().unreachable, std::nullopt);
    EXPECT_EQ(nm->record().calls.at("ListConnections"), 2);
    EXPECT_TRUE(statusIs(office, VPNStatus::connected));
}

// A real deadline, kept short: the switch's call times out, and that is its failure.
TEST_F(NetworkManagerBackendTest, ANetworkManagerHangingAfterTheLoadKeepsWhatWasKnown) {
    NetworkManagerBackend::Options options{
        bus->address(), {}, Seconds(5), [] { return connectedAt; }};
    options.callTimeout = 300ms;
    options.switchTimeout = 300ms;
    backend = std::make_unique<NetworkManagerBackend>(options, english, debugLog);
    ASSERT_EQ(names(), (std::vector<std::string>{"Home", "Office"}));
    nm->stopAnswering();
    // Its settings are asked for again, and never come.
    nm->renameProfile(officePath, "Zurich");
    ASSERT_TRUE(backend->start(home).accepted());
    ASSERT_TRUE(eventually(
        *backend, [&] { return failureIs(home, "NetworkManager did not answer within 0.3 s"); }));
    EXPECT_EQ(backend->read().unreachable, std::nullopt);
    EXPECT_EQ(names(), (std::vector<std::string>{"Home", "Office"}));
    EXPECT_TRUE(statusIs(office, VPNStatus::connected));
}

TEST_F(NetworkManagerBackendTest, TheBusGoingAwayIsSaid) {
    auto& vpns = start();
    // Copied because the bus object is gone by the time the message is compared.
    const std::string address = bus->address();
    ASSERT_EQ(names().size(), 2u);
    bus.reset();
    // NetworkManager's name may be seen to go first.
    ASSERT_TRUE(eventually(vpns, [&] {
        const auto why = vpns.read().unreachable;
        // Only the beginning is compared, as the cause in parentheses may vary. An earlier message
        // that NetworkManager is not running does not match, so polling goes on.
        return why && why->starts_with("cannot reach the system bus at " + address + " (");
    })) << vpns.read().unreachable.value_or("reachable");
    EXPECT_TRUE(vpns.read().configurations.empty());
}

TEST_F(NetworkManagerBackendTest, ANetworkManagerStartedLaterIsLoaded) {
    // Undoes what SetUp() started, so the backend begins on a bus where nobody owns the name.
    nm.reset();
    auto& vpns = start();
    EXPECT_EQ(vpns.read().unreachable, notRunning);
    // Builds a new fake on the same bus. The backend is not restarted and has to notice the new
    // owner by itself.
    startNetworkManager();
    ASSERT_TRUE(eventually(vpns, [&] { return names().size() == 2; }));
}

}  // namespace
}  // namespace keelbar
