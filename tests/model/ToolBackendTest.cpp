/*
 * Runs the backend on a fake platform and checks how the tool's text becomes readings and details,
 * and how a start or stop is accepted or refused. The fake's output, failure or clock is set
 * first, then the backend is called, then the result and the recorded calls are compared. Stopping
 * goes through the tool, starting through a separate starter, so the two are refused for different
 * reasons.
 */
#include "model/ToolBackend.h"

#include <gtest/gtest.h>

#include "tests/support/FakePlatform.h"

namespace keelbar {
namespace {

using testing::FakePlatform;
using testing::listLine;

constexpr const char* office = "6A4E2C1B-1D2F-4A5B-9C8D-7E6F5A4B3C2D";

TEST(ToolBackendRead, GivesTheListedConfigurations) {
    FakePlatform platform;
    // The heading does not have the form of an entry, so one configuration is expected from two
    // lines.
    platform.tool.listOutput = "heading\n" + listLine("Connecting", office, "Office");
    const VPNReading reading = platform.backend.read();
    EXPECT_FALSE(reading.unreachable);
    ASSERT_EQ(reading.configurations.size(), 1u);
    EXPECT_EQ(reading.configurations[0].id, office);
    EXPECT_EQ(reading.configurations[0].name, "Office");
    EXPECT_EQ(reading.configurations[0].status, VPNStatus::connecting);
    EXPECT_FALSE(reading.configurations[0].failure);
}

TEST(ToolBackendRead, ARunThatFailedIsNoEmptyList) {
    FakePlatform platform;
    // A complete line is there to be parsed, so the empty list below shows that a failed run's
    // output is not used.
    platform.tool.listOutput = listLine("Connected", office, "Office");
    platform.tool.failure = "/usr/sbin/scutil ran past its 10 s deadline";
    const VPNReading reading = platform.backend.read();
    EXPECT_EQ(reading.unreachable, "/usr/sbin/scutil ran past its 10 s deadline");
    EXPECT_TRUE(reading.configurations.empty());
}

TEST(ToolBackendRead, AReadingReadIntoAgainHoldsOnlyTheNewList) {
    const std::string home = "0A4E2C1B-1D2F-4A5B-9C8D-7E6F5A4B3C2D";
    FakePlatform platform;
    VPNReading reading;
    // Three old entries meet a list of two, and they carry values the new list does not give, such
    // as "openvpn" and "it failed". Entries reused without a full reset would keep a third element
    // or one of these.
    reading.configurations = {{"stale", "Old", "openvpn", VPNStatus::connected, "it failed"},
                              {"stale 2", "Older", "", VPNStatus::connecting, {}},
                              {"stale 3", "Oldest", "", VPNStatus::connecting, {}}};
    platform.tool.listOutput =
        listLine("Disconnected", office, "Office") + listLine("Connected", home, "Home");
    platform.backend.readInto(reading);
    EXPECT_EQ(reading.configurations,
              (std::vector<VPNConfiguration>{{office, "Office", "", VPNStatus::disconnected, {}},
                                             {home, "Home", "", VPNStatus::connected, {}}}));

    // The two listed lines are still set, so it is the failure alone that empties the reading.
    platform.tool.failure = "the tool could not be run";
    platform.backend.readInto(reading);
    EXPECT_EQ(reading.unreachable, "the tool could not be run");
    EXPECT_TRUE(reading.configurations.empty());

    // After a failure, a good run has to clear the reason as well as fill the list again.
    platform.tool.failure.reset();
    platform.tool.listOutput = listLine("Connecting", home, "Home");
    platform.backend.readInto(reading);
    EXPECT_FALSE(reading.unreachable);
    EXPECT_EQ(reading.configurations,
              (std::vector<VPNConfiguration>{{home, "Home", "", VPNStatus::connecting, {}}}));
}

TEST(ToolBackendDetails, TurnsTheUptimeConnectTimeIntoAWallClockTime) {
    FakePlatform platform;
    platform.clock.uptimeSeconds = 160.0;
    // The tool gives the connect time in seconds of uptime. Connected at 100 with the uptime now
    // at 160 is 60 seconds ago, so the result must lie 60 seconds before the current wall clock
    // time.
    platform.tool.statusOutput[office] = testing::connectedStatus("10.8.0.2", 100);
    const VPNDetails details = platform.backend.details(office);
    EXPECT_EQ(details.address, "10.8.0.2");
    ASSERT_TRUE(details.connectedSince);
    EXPECT_DOUBLE_EQ((platform.clock.current - *details.connectedSince).count(), 60.0);
    EXPECT_EQ(platform.tool.calls.back(), (std::vector<std::string>{"--nc", "status", office}));
}

TEST(ToolBackendDetails, AToolThatPrintsNothingGivesNeither) {
    FakePlatform platform;
    // Without text there is neither an address nor a connect time, and the result equals default
    // details.
    EXPECT_EQ(platform.backend.details(office), VPNDetails{});
}

TEST(ToolBackendSwitch, AStartTheSystemRefusesIsRefused) {
    FakePlatform platform;
    EXPECT_TRUE(platform.backend.start(office).accepted());
    // The starter records an attempt even when it refuses it, which is why the identifier is
    // expected twice below.
    platform.starter.accepts = false;
    EXPECT_EQ(platform.backend.start(office).refusal, "the system refused to start the connection");
    EXPECT_EQ(platform.starter.started, (std::vector<std::string>{office, office}));
}

TEST(ToolBackendSwitch, AStopIsRefusedOnlyWhenTheToolCannotRun) {
    FakePlatform platform;
    EXPECT_TRUE(platform.backend.stop(office).accepted());
    EXPECT_EQ(platform.tool.calls.back(), (std::vector<std::string>{"--nc", "stop", office}));
    // Nothing but the failure differs from the accepted stop above, and its text becomes the
    // refusal unchanged.
    platform.tool.failure = "/usr/sbin/scutil was killed by signal 9 (Killed)";
    EXPECT_EQ(platform.backend.stop(office).refusal,
              "/usr/sbin/scutil was killed by signal 9 (Killed)");
}

TEST(ToolBackendWait, SleepsTheWholeTimeForItTellsOfNothing) {
    FakePlatform platform;
    EXPECT_FALSE(platform.backend.reportsChanges());
    platform.backend.waitForChange(Seconds(0.5));
    // A single entry of 0.5 shows one sleep of the full length, not several short ones.
    EXPECT_EQ(platform.clock.slept, std::vector<double>{0.5});
}

}  // namespace
}  // namespace keelbar
