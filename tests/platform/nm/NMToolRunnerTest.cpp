/*
 * Drives the runner with the tool's argument lists over the fake client, then checks the text it
 * returns and the requests it left in the client. Most tests start from an Ethernet connection
 * that is already up, add VPN connections as needed and read the output through the VPNList
 * parsers. The last test joins the runner and the connection starter under one VPNManager: states
 * and stops pass through the runner, starts through the starter, and both share the same client.
 */
#include "NMToolRunner.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "FakeNMClient.h"
#include "FakePlatform.h"
#include "NMConnectionStarter.h"
#include "NMToolOutput.h"
#include "VPNList.h"
#include "VPNManager.h"

namespace keelbar {
namespace {

using testing::FakeNMClient;

const std::string office = "6A4E2C1B-1D2F-4A5B-9C8D-7E6F5A4B3C2D";
const std::string home = "0F1E2D3C-4B5A-6978-8796-A5B4C3D2E1F0";
const std::string wired = "11111111-2222-3333-4444-555555555555";

class NMToolRunnerTest : public ::testing::Test {
  protected:
    NMToolRunnerTest() {
        client.profiles = {
            {"/Settings/1", wired, "Wired", "802-3-ethernet", ""},
            {"/Settings/2", office, "Office", "vpn", "org.freedesktop.NetworkManager.openvpn"},
            {"/Settings/3", home, "Home", "wireguard", ""},
        };
        // The Ethernet connection is active in every test, so a runner that failed to filter by
        // type would show up.
        client.active = {
            {"/Active/1", wired, "802-3-ethernet", NMActiveState::activated, "/IP4/1"}};
        client.addresses = {"10.8.0.6"};
    }

    // The type is "vpn" for whichever profile is named, even the WireGuard one.
    void activate(const std::string& uuid, NMActiveState state, std::string ip4 = "/IP4/2") {
        client.active.push_back({"/Active/" + uuid, uuid, "vpn", state, std::move(ip4)});
    }

    // Must be declared before the runner, which is initialised with a reference to it.
    FakeNMClient client;
    NMToolRunner runner{client};
};

TEST_F(NMToolRunnerTest, ListsTheVPNProfilesWithTheirStates) {
    activate(office, NMActiveState::activated);
    const auto entries = VPNList::parseList(runner.run({"--nc", "list"}));
    EXPECT_EQ(entries, (std::vector<VPNList::Entry>{{home, "Home", VPNStatus::disconnected},
                                                    {office, "Office", VPNStatus::connected}}));
}

// Failing to read the active connections alone is enough to give no list. A list made from the
// profiles only would report every VPN as disconnected.
TEST_F(NMToolRunnerTest, ANetworkManagerThatCannotBeAskedGivesNoOutput) {
    client.reachable = false;
    EXPECT_EQ(runner.run({"--nc", "list"}), "");
    EXPECT_EQ(runner.run({"--nc", "status", office}), "");

    client.reachable = true;
    client.answersActive = false;
    EXPECT_EQ(runner.run({"--nc", "list"}), "");
}

TEST_F(NMToolRunnerTest, StatusReadsTheAddressOnlyWhileConnected) {
    activate(office, NMActiveState::activated);
    activate(home, NMActiveState::activating, "/IP4/3");

    EXPECT_EQ(VPNList::parseAddress(runner.run({"--nc", "status", office})), "10.8.0.6");
    // The query must name the configuration of the office connection, since the fake gives the
    // same addresses for any path.
    EXPECT_EQ(client.addressQueries, std::vector<std::string>{"/IP4/2"});

    const std::string connecting = runner.run({"--nc", "status", home});
    EXPECT_EQ(connecting.substr(0, connecting.find('\n')), "Connecting");
    EXPECT_EQ(VPNList::parseAddress(connecting), std::nullopt);
    // Still the one query from the office status, so the connecting VPN caused none.
    EXPECT_EQ(client.addressQueries.size(), 1u);
}

// The path "/" stands for no configuration object, so there is nothing to look up and the
// connected status is printed without addresses.
TEST_F(NMToolRunnerTest, StatusWithoutAnIPv4ConfigurationAsksForNoAddress) {
    activate(office, NMActiveState::activated, "/");
    EXPECT_EQ(runner.run({"--nc", "status", office}),
              "Connected\nExtended Status <dictionary> {\n}\n");
    EXPECT_TRUE(client.addressQueries.empty());
}

// The Ethernet connection is activated and has a configuration path, yet it reads as disconnected.
TEST_F(NMToolRunnerTest, StatusAnswersOnlyForVPNConnections) {
    EXPECT_EQ(runner.run({"--nc", "status", wired}),
              "Disconnected\nExtended Status <dictionary> {\n}\n");
    EXPECT_TRUE(client.addressQueries.empty());
}

// The request must carry the path of the active connection, not that of the saved profile, and
// leave the other VPN alone.
TEST_F(NMToolRunnerTest, StopTakesDownTheActiveConnectionOfThatProfile) {
    activate(office, NMActiveState::activated);
    activate(home, NMActiveState::activated);
    EXPECT_EQ(runner.run({"--nc", "stop", office}), "");
    EXPECT_EQ(client.deactivated, std::vector<std::string>{"/Active/" + office});
}

// Each stop is ignored for a different reason: office has no active connection, home has one that
// is already deactivated, and the wired one is up but is no VPN.
TEST_F(NMToolRunnerTest, StoppingWhatIsNotActiveDoesNothing) {
    activate(home, NMActiveState::deactivated);
    runner.run({"--nc", "stop", office});
    runner.run({"--nc", "stop", home});
    runner.run({"--nc", "stop", wired});
    EXPECT_TRUE(client.deactivated.empty());
}

TEST_F(NMToolRunnerTest, OtherArgumentListsGiveNoOutputAndDoNothing) {
    // With a VPN up, a malformed stop that was wrongly obeyed would be recorded.
    activate(office, NMActiveState::activated);
    // Even a well-formed "start" gives nothing here, because starting goes through
    // NMConnectionStarter. A stop needs the exact identifier, so neither the profile's name nor an
    // identifier with one character too many will do.
    const std::vector<std::vector<std::string>> others{
        {},
        {"--nc"},
        {"list"},
        {"--nc", "list", "extra"},
        {"--nc", "status"},
        {"--nc", "start", office},
        {"--nc", "stop", "Office"},
        {"--nc", "stop", office + "0"},
        {"--nc", "stop", office, "extra"},
        {"--nc", "status", "../../etc"},
    };
    for (const auto& arguments : others) {
        EXPECT_EQ(runner.run(arguments), "") << ::testing::PrintToString(arguments);
    }
    EXPECT_TRUE(client.deactivated.empty());
    EXPECT_TRUE(client.addressQueries.empty());
}

// The unchanged connection model, driven through both NetworkManager seams.
TEST_F(NMToolRunnerTest, TheModelSwitchesOverBetweenNetworkManagerVPNs) {
    testing::FakePlatform platform;
    NMConnectionStarter starter(client);
    VPNManager manager(ServiceContext{runner, starter, platform.uptime, platform.clock});

    activate(office, NMActiveState::activated);
    manager.refresh();
    ASSERT_EQ(manager.services.size(), 2u);
    const auto officeService = manager.service("Office");
    const auto homeService = manager.service("Home");
    ASSERT_TRUE(officeService && homeService);
    EXPECT_EQ(officeService->status, VPNStatus::connected);
    EXPECT_EQ(officeService->address, "10.8.0.6");
    // The status text carries no connect time, so the manager takes the time from its own clock.
    EXPECT_EQ(officeService->connectedSince, platform.clock.now());

    // Asking for home while office is up only stops office. Home has to wait, and nothing may be
    // activated yet.
    manager.setActive(homeService, true);
    EXPECT_EQ(client.deactivated, std::vector<std::string>{"/Active/" + office});
    EXPECT_TRUE(homeService->isWaiting);
    EXPECT_TRUE(client.activated.empty());

    // The fake does not act on the stop, so the test removes the office entry, which was the last
    // one added. The Ethernet connection stays and must not hold up the switch.
    client.active.pop_back();
    platform.clock.advance(1);
    manager.refresh();
    EXPECT_EQ(client.activated, std::vector<std::string>{"/Settings/3"});
    // The fake lists no active connection for home, so this state comes from the manager having
    // started it.
    EXPECT_EQ(homeService->status, VPNStatus::connecting);
}

}  // namespace
}  // namespace keelbar
