/*
 * Checks how a VPN service reconciles what the user asked for with the status read back, and which
 * text and flags result. A test calls connect() or disconnect(), moves a fake clock by hand,
 * passes a status to apply(), then looks at the service's state. The age of a request is the time
 * advanced between the two calls, so the order of these steps matters. ServiceTest works through a
 * fake platform, where a failed start has to be inferred from elapsed time or a refused launch.
 * ReportedOutcome uses a fake back end whose refusals carry a reason, and hands failure reasons
 * straight to apply().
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
    // Must stay above service: members are built in order of declaration, and the initialiser of
    // service already calls platform.services().
    FakePlatform platform;
    VPNService service{platform.services(), id, "Office"};
};

enum class Asked { nothing, on, off };

// One run: ask, wait age seconds, read a status, compare. The shown status may differ from the one
// read while a request is fresh. requestAfter is the target still pending, or nullopt once the
// request was met or given up.
struct ReconcileCase {
    const char* what;
    Asked asked;
    double age;
    VPNStatus read;
    VPNStatus shown;
    std::optional<VPNStatus> requestAfter;
    bool failed;

    // Lets GoogleTest name a failing row by its description instead of dumping its bytes.
    friend std::ostream& operator<<(std::ostream& os, const ReconcileCase& c) {
        return os << c.what;
    }
};

class Reconciliation : public ServiceTest, public ::testing::WithParamInterface<ReconcileCase> {};

TEST_P(Reconciliation, ShowsWhatWasAskedForUntilItIsStale) {
    const auto& row = GetParam();
    if (row.asked == Asked::on) service.connect();
    if (row.asked == Asked::off) service.disconnect();
    // The clock has to move after the request and before apply(), because the difference is what
    // decides whether the request is still fresh.
    platform.clock.advance(row.age);
    service.apply(row.read);
    EXPECT_EQ(service.status, row.shown) << row.what;
    EXPECT_EQ(service.requestedTarget(), row.requestAfter) << row.what;
    EXPECT_EQ(service.lastAttemptFailed, row.failed) << row.what;
}

using S = VPNStatus;
constexpr auto none = std::nullopt;

// A request overrides a contradicting status for less than 3 s: at 2.9 s after a disconnect, a
// connected reading still shows disconnecting, while at 3.0 s it is shown as connected and the
// request is dropped. An expired start also sets lastAttemptFailed, an expired stop does not.
// Transitional readings after a start keep the request however old it is, as in the rows at 100 s.
INSTANTIATE_TEST_SUITE_P(
    Table, Reconciliation,
    ::testing::Values(
        ReconcileCase{"no request believes the tool", Asked::nothing, 0, S::disconnecting,
                      S::disconnecting, none, false},
        ReconcileCase{"no request, invalid", Asked::nothing, 0, S::invalid, S::invalid, none,
                      false},
        ReconcileCase{"on, read connected", Asked::on, 1, S::connected, S::connected, none, false},
        ReconcileCase{"off, read disconnected", Asked::off, 1, S::disconnected, S::disconnected,
                      none, false},
        ReconcileCase{"off, still connected, fresh", Asked::off, 2.9, S::connected,
                      S::disconnecting, S::disconnected, false},
        ReconcileCase{"off, still connecting, fresh", Asked::off, 0, S::connecting,
                      S::disconnecting, S::disconnected, false},
        ReconcileCase{"off, still connected at 3 s", Asked::off, 3.0, S::connected, S::connected,
                      none, false},
        ReconcileCase{"off, connecting long after", Asked::off, 30, S::connecting, S::connecting,
                      none, false},
        ReconcileCase{"off, read disconnecting", Asked::off, 30, S::disconnecting, S::disconnecting,
                      S::disconnected, false},
        ReconcileCase{"off, read invalid", Asked::off, 30, S::invalid, S::invalid, S::disconnected,
                      false},
        ReconcileCase{"on, still disconnected, fresh", Asked::on, 1, S::disconnected, S::connecting,
                      S::connected, false},
        ReconcileCase{"on, invalid, fresh", Asked::on, 2.999, S::invalid, S::connecting,
                      S::connected, false},
        ReconcileCase{"on, disconnected at 3 s fails", Asked::on, 3.0, S::disconnected,
                      S::disconnected, none, true},
        ReconcileCase{"on, invalid later fails", Asked::on, 9, S::invalid, S::invalid, none, true},
        ReconcileCase{"on, connecting however long", Asked::on, 100, S::connecting, S::connecting,
                      S::connected, false},
        ReconcileCase{"on, disconnecting however long", Asked::on, 100, S::disconnecting,
                      S::disconnecting, S::connected, false}));

TEST_F(ServiceTest, BecomingConnectedQueriesDetailsOnceAndKeepsThem) {
    // The tool's connect time is measured against uptime: 160 - 100 = 60 s ago, hence the "1:00"
    // below.
    platform.clock.uptimeSeconds = 160.0;
    platform.tool.statusOutput[id] = testing::connectedStatus("10.8.0.2", 100);
    service.apply(VPNStatus::connected);
    EXPECT_EQ(service.address, "10.8.0.2");
    EXPECT_EQ(service.statusText(platform.translator), "Connected · 1:00");
    const auto since = service.connectedSince;

    platform.clock.advance(5);
    // Uptime moves along with the clock, so a second query would give the same start time. The
    // call count is therefore what proves that the details were not fetched again.
    platform.clock.uptimeSeconds += 5;
    service.apply(VPNStatus::connected);
    EXPECT_EQ(platform.tool.callsOf("status").size(), 1u);
    EXPECT_EQ(service.connectedSince, since);
    EXPECT_EQ(service.statusText(platform.translator), "Connected · 1:05");
}

TEST_F(ServiceTest, WithoutAnAddressEveryRefreshAsksAgain) {
    // ConnectTime is given but no address, so the details stay incomplete and the next refresh
    // queries again. With the fake uptime at 1000, 990 means 10 s ago, and 995 further down means
    // 5 s ago.
    platform.tool.statusOutput[id] =
        "Connected\nExtended Status <dictionary> {\n  ConnectTime : 990\n}\n";
    service.apply(VPNStatus::connected);
    EXPECT_FALSE(service.address);
    EXPECT_DOUBLE_EQ((platform.clock.current - *service.connectedSince).count(), 10.0);

    // Without a ConnectTime the known start is kept; with one it is followed.
    platform.tool.statusOutput[id] = "Connected\n";
    service.apply(VPNStatus::connected);
    EXPECT_DOUBLE_EQ((platform.clock.current - *service.connectedSince).count(), 10.0);
    platform.tool.statusOutput[id] = "ConnectTime : 995\n";
    service.apply(VPNStatus::connected);
    EXPECT_DOUBLE_EQ((platform.clock.current - *service.connectedSince).count(), 5.0);
    EXPECT_EQ(platform.tool.callsOf("status").size(), 3u);
}

TEST_F(ServiceTest, NoConnectTimeAtAllTakesTheMomentItWasSeen) {
    // No status output was prepared, so neither an address nor a ConnectTime can be found, and the
    // start time falls back to the current clock.
    service.apply(VPNStatus::connected);
    EXPECT_EQ(service.connectedSince, platform.clock.current);
    EXPECT_EQ(service.statusText(platform.translator), "Connected · 0:00");
}

TEST_F(ServiceTest, LeavingConnectedForgetsAddressAndTime) {
    platform.tool.statusOutput[id] = testing::connectedStatus("10.8.0.2", 100);
    service.apply(VPNStatus::connected);
    service.disconnect();
    // No time has passed since the request, so this connected reading is masked as disconnecting.
    // It must not bring the details back either, which is why the count at the end is 2 and not 3.
    service.apply(VPNStatus::connected);
    EXPECT_EQ(service.status, VPNStatus::disconnecting);
    EXPECT_FALSE(service.address);
    EXPECT_FALSE(service.connectedSince);

    // Still up 3 s later: the real status returns and the details are fetched anew.
    platform.clock.advance(3);
    service.apply(VPNStatus::connected);
    EXPECT_EQ(service.status, VPNStatus::connected);
    EXPECT_EQ(service.address, "10.8.0.2");
    EXPECT_EQ(platform.tool.callsOf("status").size(), 2u);
}

TEST_F(ServiceTest, ConnectStartsAndARefusalFailsAtOnce) {
    // Both flags are set beforehand so that the checks below show connect() clearing them.
    service.isWaiting = true;
    service.lastAttemptFailed = true;
    service.connect();
    EXPECT_EQ(platform.starter.started, std::vector<std::string>{id});
    EXPECT_EQ(service.status, VPNStatus::connecting);
    EXPECT_FALSE(service.isWaiting);
    EXPECT_FALSE(service.lastAttemptFailed);

    // A launch that is refused needs no 3 s wait: the request is dropped and the failure flagged
    // inside connect() itself.
    platform.starter.accepts = false;
    service.connect();
    EXPECT_EQ(service.status, VPNStatus::disconnected);
    EXPECT_TRUE(service.lastAttemptFailed);
    EXPECT_EQ(service.requestedTarget(), std::nullopt);
    EXPECT_EQ(service.statusText(platform.translator), "Couldn’t connect");
}

TEST_F(ServiceTest, DisconnectRunsStopEvenWhenAlreadyDown) {
    // The stop command is sent even though the shown status is already disconnected, but status
    // and flags stay as they were. Had the status changed to disconnecting here, it would announce
    // a change with nothing to take down.
    service.status = VPNStatus::disconnected;
    service.isWaiting = true;
    service.lastAttemptFailed = true;
    service.disconnect();
    EXPECT_EQ(service.status, VPNStatus::disconnected);
    EXPECT_TRUE(service.isWaiting);
    EXPECT_TRUE(service.lastAttemptFailed);
    EXPECT_EQ(platform.tool.callsOf("stop"),
              (std::vector<std::vector<std::string>>{{"--nc", "stop", id}}));

    service.status = VPNStatus::connecting;
    service.disconnect();
    EXPECT_EQ(service.status, VPNStatus::disconnecting);
}

// One row of state and the text and flags expected from it. When elapsed is empty, connectedSince
// stays unset.
struct TextCase {
    VPNStatus status;
    bool waiting;
    bool failed;
    std::optional<double> elapsed;
    const char* text;
    bool active;
    bool busy;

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

// Waiting outranks the other states, even a failure or a running connection. Disconnecting is busy
// but not active. Elapsed time is cut to whole seconds, so 3599.9 gives 59:59, and 25 * 3600 + 61
// gives 25:01:01 since hours do not roll over into days. A start slightly in the future (-0.4)
// shows 0:00. The huge value is capped at 2500000000000000 hours, which is 9e18 s and still fits a
// signed 64-bit integer.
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
    // The back end and the clock come first because the initialiser of service uses both.
    testing::FakeVPNBackend backend;
    testing::FakeClock clock;
    VPNService service{{backend, clock}, id, "Office"};
    const Untranslated english{};
};

TEST_F(ReportedOutcome, AFailureEndsTheStartAtOnceWithItsReason) {
    service.connect();
    // Only 0.05 s have passed, when a plain disconnected reading would still show connecting. The
    // reason given with the status is what ends the request early.
    clock.advance(0.05);
    service.apply(VPNStatus::disconnected, "the VPN service stopped unexpectedly");
    EXPECT_EQ(service.status, VPNStatus::disconnected);
    EXPECT_TRUE(service.lastAttemptFailed);
    EXPECT_EQ(service.failure, "the VPN service stopped unexpectedly");
    EXPECT_EQ(service.statusText(english), "Couldn’t connect");
    EXPECT_FALSE(service.requestedTarget());
}

TEST_F(ReportedOutcome, AFailedStopKeepsTheConnectionShownAndSaysWhy) {
    service.apply(VPNStatus::connected);
    service.disconnect();
    // The stop is still fresh, so without a reason this reading would show disconnecting.
    // lastAttemptFailed stays false because it concerns starts; the reason is kept in failure
    // alone.
    service.apply(VPNStatus::connected, "Not authorized to control networking.");
    EXPECT_EQ(service.status, VPNStatus::connected);
    EXPECT_FALSE(service.lastAttemptFailed);
    EXPECT_EQ(service.failure, "Not authorized to control networking.");
}

TEST_F(ReportedOutcome, ARefusedStopChangesNothing) {
    service.apply(VPNStatus::connected);
    // A refusal is known before disconnect() returns, so the status never moves to disconnecting
    // and no request is left pending.
    backend.stopOutcome = SwitchOutcome::refused("Not authorized to control networking.");
    service.disconnect();
    EXPECT_EQ(service.status, VPNStatus::connected);
    EXPECT_FALSE(service.requestedTarget());
    EXPECT_EQ(service.failure, "Not authorized to control networking.");
}

TEST_F(ReportedOutcome, AFailureNobodyHereAskedForIsNotTakenAsOurs) {
    // No request is pending, so the reason is discarded rather than shown as a failure of this
    // service.
    service.apply(VPNStatus::disconnected, "someone else's attempt failed");
    EXPECT_FALSE(service.lastAttemptFailed);
    EXPECT_FALSE(service.failure);
}

TEST_F(ReportedOutcome, TheNextSwitchClearsTheLastFailure) {
    backend.startOutcome = SwitchOutcome::refused("no such profile");
    service.connect();
    // Without a stored failure to begin with, the checks at the end would pass without proving
    // anything.
    ASSERT_TRUE(service.failure);
    backend.startOutcome = SwitchOutcome::acceptedOutcome();
    service.connect();
    EXPECT_FALSE(service.failure);
    EXPECT_FALSE(service.lastAttemptFailed);
}

TEST_F(ReportedOutcome, AConnectionWhoseStartNobodySawHasNoTime) {
    // The fake back end has no details yet, and unlike the platform-based service this one does
    // not take the current moment as the start. The text then has no duration.
    service.apply(VPNStatus::connected);
    EXPECT_FALSE(service.connectedSince);
    EXPECT_EQ(service.statusText(english), "Connected");
    backend.detailsOf[id] = {"10.8.0.2", clock.current - Seconds(42)};
    service.apply(VPNStatus::connected);  // no address yet, so the details are read again
    EXPECT_EQ(service.statusText(english), "Connected · 0:42");
}

}  // namespace
}  // namespace keelbar
