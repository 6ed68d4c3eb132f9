/*
 * Drives one VPNService through switches and back end readings and checks the status, failure and
 * text it ends up with. ServiceTest goes through a fake platform, where the start can be refused
 * and the stop shows up as a recorded tool call. ReportedOutcome hands the service a fake back end
 * instead, whose start and stop outcomes the test sets. Readings are built by read() and handed
 * over with apply(), and statusText() turns the resulting fields into the line shown.
 */
#include "model/VPNService.h"

#include <gtest/gtest.h>

#include "tests/support/FakePlatform.h"
#include "tests/support/FakeVPNBackend.h"

namespace keelbar {
namespace {

using testing::FakePlatform;

constexpr const char* id = "6A4E2C1B-1D2F-4A5B-9C8D-7E6F5A4B3C2D";

class ServiceTest : public ::testing::Test {
  protected:
    // Declared before service, which is built from it: members are initialised in the order of
    // declaration.
    FakePlatform platform;
    VPNService service{platform.services(), id, "Office"};
};

// A configuration as the back end reads it.
VPNConfiguration read(VPNStatus status, std::optional<std::string> failure = std::nullopt) {
    // Address and start time stay unset here, so a test that needs them fills them in on the
    // returned value.
    VPNConfiguration configuration;
    configuration.id = id;
    configuration.name = "Office";
    configuration.status = status;
    configuration.failure = std::move(failure);
    return configuration;
}

using S = VPNStatus;
constexpr auto none = std::nullopt;

TEST_F(ServiceTest, ShowsTheReadingAsItIsWhateverWasAskedFor) {
    // Asks for the opposite of the reading that follows, so the test proves that the reading wins
    // over the request.
    service.disconnect();
    VPNConfiguration connected = read(S::connected);
    connected.address = "10.8.0.2";
    // 61 seconds before the fake clock's present, which the text shows as 1:01.
    connected.connectedSince = platform.clock.current - Seconds(61);
    service.apply(connected);
    EXPECT_EQ(service.status, S::connected);
    EXPECT_EQ(service.address, "10.8.0.2");
    EXPECT_EQ(service.statusText(platform.translator), "Connected · 1:01");

    // This reading carries no address or start time, and apply() has to clear the old ones rather
    // than keep them.
    service.apply(read(S::disconnected));
    EXPECT_FALSE(service.address);
    EXPECT_FALSE(service.connectedSince);
    EXPECT_EQ(service.statusText(platform.translator), "Not connected");
}

TEST_F(ServiceTest, ConnectStartsAndARefusalFailsAtOnce) {
    // Both flags are left over from an earlier attempt; an accepted connect() has to reset them.
    service.isWaiting = true;
    service.lastAttemptFailed = true;
    service.connect();
    EXPECT_EQ(platform.starter.started, std::vector<std::string>{id});
    EXPECT_EQ(service.status, VPNStatus::connecting);
    EXPECT_FALSE(service.isWaiting);
    EXPECT_FALSE(service.lastAttemptFailed);

    // The refusal needs no reading to take effect: connect() itself takes the status back from
    // connecting to disconnected.
    platform.starter.accepts = false;
    service.connect();
    EXPECT_EQ(service.status, VPNStatus::disconnected);
    EXPECT_TRUE(service.lastAttemptFailed);
    EXPECT_EQ(service.statusText(platform.translator), "Couldn’t connect");
}

TEST_F(ServiceTest, DisconnectRunsStopEvenWhenAlreadyDown) {
    // With the status already disconnected, the stop command still runs, but the status must not
    // move to disconnecting.
    service.status = VPNStatus::disconnected;
    service.isWaiting = true;
    service.disconnect();
    EXPECT_EQ(service.status, VPNStatus::disconnected);
    EXPECT_FALSE(service.isWaiting);
    // Checked before the second disconnect() below, so exactly one recorded call is expected.
    EXPECT_EQ(platform.tool.callsOf("stop"),
              (std::vector<std::vector<std::string>>{{"--nc", "stop", id}}));

    service.status = VPNStatus::connecting;
    service.disconnect();
    EXPECT_EQ(service.status, VPNStatus::disconnecting);
}

// One row of the table: the fields to set on the service, then the text and the two flags expected
// from them. An unset elapsed leaves connectedSince unset, which gives "Connected" without a time.
struct TextCase {
    VPNStatus status;
    bool waiting;
    bool failed;
    std::optional<double> elapsed;
    const char* text;
    bool active;
    bool busy;

    // Lets GoogleTest name a failing row by its text instead of dumping its bytes.
    friend std::ostream& operator<<(std::ostream& os, const TextCase& c) { return os << c.text; }
};

class StatusText : public ServiceTest, public ::testing::WithParamInterface<TextCase> {};

TEST_P(StatusText, FirstMatchingRowWins) {
    const auto& row = GetParam();
    service.status = row.status;
    service.isWaiting = row.waiting;
    service.lastAttemptFailed = row.failed;
    if (row.elapsed) service.connectedSince = platform.clock.current - Seconds(*row.elapsed);
    EXPECT_EQ(service.statusText(platform.translator), row.text);
    EXPECT_EQ(service.isActive(), row.active);
    EXPECT_EQ(service.isBusy(), row.busy);
}

// Waiting outranks the rest: the first row is connected for 10 s and the second has failed, yet
// both read "Switching…" and count as active and busy. Fractions of a second are cut off, so
// 3599.9 gives 59:59, and -0.4 gives 0:00. Hours are not folded into days: 25 * 3600 + 61 s gives
// 25:01:01. The 1e300 row expects a capped figure, since such a value fits no integer type.
INSTANTIATE_TEST_SUITE_P(
    Table, StatusText,
    ::testing::Values(
        TextCase{S::connected, true, false, 10, "Switching…", true, true},
        TextCase{S::disconnected, true, true, none, "Switching…", true, true},
        TextCase{S::connecting, false, false, none, "Connecting…", true, true},
        TextCase{S::disconnecting, false, false, none, "Disconnecting…", false, true},
        TextCase{S::disconnected, false, true, none, "Couldn’t connect", false, false},
        TextCase{S::disconnected, false, false, none, "Not connected", false, false},
        TextCase{S::invalid, false, false, none, "Unavailable", false, false},
        TextCase{S::connected, false, false, none, "Connected", true, false},
        TextCase{S::connected, false, false, 59, "Connected · 0:59", true, false},
        TextCase{S::connected, false, false, 3599.9, "Connected · 59:59", true, false},
        TextCase{S::connected, false, false, 3600, "Connected · 1:00:00", true, false},
        TextCase{S::connected, false, false, 25 * 3600 + 61, "Connected · 25:01:01", true, false},
        TextCase{S::connected, false, false, -0.4, "Connected · 0:00", true, false},
        TextCase{S::connected, false, false, 1e300, "Connected · 2500000000000000:00:00", true,
                 false}));

// Against a back end that says for certain how a switch went.
class ReportedOutcome : public ::testing::Test {
  protected:
    // The service works on this very object, so an outcome set in the middle of a test applies to
    // the next switch.
    testing::FakeVPNBackend backend;
    testing::FakeClock clock;
    VPNService service{{backend, clock}, id, "Office"};
    const Untranslated english{};
};

TEST_F(ReportedOutcome, AFailureEndsTheStartWithItsReason) {
    service.connect();
    // The reading brings its own failure text, which ends the connecting state and is kept word
    // for word, while the status line stays general.
    service.apply(read(S::disconnected, "the VPN service stopped unexpectedly"));
    EXPECT_EQ(service.status, S::disconnected);
    EXPECT_TRUE(service.lastAttemptFailed);
    EXPECT_EQ(service.failure, "the VPN service stopped unexpectedly");
    EXPECT_EQ(service.statusText(english), "Couldn’t connect");
}

TEST_F(ReportedOutcome, AFailedStopKeepsTheConnectionShownAndSaysWhy) {
    service.apply(read(S::connected));
    service.disconnect();
    // Still connected, but with a failure: the reason is kept, and lastAttemptFailed stays false
    // because the connection is up.
    service.apply(read(S::connected, "Not authorized to control networking."));
    EXPECT_EQ(service.status, S::connected);
    EXPECT_FALSE(service.lastAttemptFailed);
    EXPECT_EQ(service.failure, "Not authorized to control networking.");
}

TEST_F(ReportedOutcome, ARefusedSwitchStaysToldAfterReadingsThatDoNotKnowOfIt) {
    service.apply(read(S::connected));
    backend.stopOutcome = SwitchOutcome::refused("Not authorized to control networking.");
    EXPECT_EQ(service.disconnect().refusal, "Not authorized to control networking.");
    EXPECT_EQ(service.status, S::connected);
    // This reading has no failure of its own, and that must not wipe the reason disconnect()
    // stored.
    service.apply(read(S::connected));
    EXPECT_EQ(service.failure, "Not authorized to control networking.");

    backend.startOutcome = SwitchOutcome::refused("no such profile");
    service.apply(read(S::disconnected));
    service.connect();
    service.apply(read(S::disconnected));
    EXPECT_EQ(service.failure, "no such profile");
    EXPECT_EQ(service.statusText(english), "Couldn’t connect");
}

TEST_F(ReportedOutcome, TheNextSwitchClearsTheLastFailure) {
    backend.startOutcome = SwitchOutcome::refused("no such profile");
    service.connect();
    // Without a stored failure here, the checks after the second connect() would pass without
    // proving anything.
    ASSERT_TRUE(service.failure);
    backend.startOutcome = SwitchOutcome::acceptedOutcome();
    service.connect();
    EXPECT_FALSE(service.failure);
    EXPECT_FALSE(service.lastAttemptFailed);
    service.apply(read(S::connecting));
    EXPECT_FALSE(service.failure);
}

TEST_F(ReportedOutcome, ASwitchNeverAskedSaysWhyAndEndsTheWait) {
    service.apply(read(S::disconnected));
    service.isWaiting = true;
    // No switch reaches the back end here. refuse() ends the wait and stores the reason, which
    // then outlives a plain reading as a back end's refusal does.
    service.refuse(true, "another process holds the switch lock: PID 7 (keelbar)");
    EXPECT_FALSE(service.isWaiting);
    EXPECT_TRUE(service.lastAttemptFailed);
    EXPECT_EQ(service.statusText(english), "Couldn’t connect");
    service.apply(read(S::disconnected));
    EXPECT_EQ(service.failure, "another process holds the switch lock: PID 7 (keelbar)");
}

TEST_F(ReportedOutcome, ABackEndThatCannotBeReadLeavesNothingClaimed) {
    VPNConfiguration connected = read(S::connected);
    connected.address = "10.8.0.2";
    connected.connectedSince = clock.current;
    service.apply(connected);
    // The wait has to be dropped by forget() too, or the text would stay "Switching…" and the
    // service would count as active.
    service.isWaiting = true;
    service.forget();
    EXPECT_EQ(service.statusText(english), "Unavailable");
    EXPECT_FALSE(service.address);
    EXPECT_FALSE(service.isActive());
}

}  // namespace
}  // namespace keelbar
