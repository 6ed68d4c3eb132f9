/*
 * Checks the back end that drives a command-line tool, with the tool, the starter and the clock
 * replaced by the fakes of `FakePlatform`. A test sets what the tool will print or how it fails,
 * asks the back end to read or switch, and checks the result and often the calls the tool
 * received. The back end keeps state between reads, namely the details of a connection, the last
 * switch asked for and its failure, so the order of reads, switches and clock steps within a test
 * matters. Each test builds its own platform, so none of that state carries over to the next.
 */
#include "model/ToolBackend.h"

#include <gtest/gtest.h>

#include <ostream>

#include "tests/support/CaseNames.h"
#include "tests/support/FakePlatform.h"

namespace keelbar {
namespace {

using testing::FakePlatform;
using testing::listLine;

// The same identifier keys the list lines, the `statusOutput` entries and the switches, so that
// they all speak of one configuration.
constexpr const char* office = "6A4E2C1B-1D2F-4A5B-9C8D-7E6F5A4B3C2D";

TEST(ToolBackendRead, GivesTheListedConfigurations) {
    FakePlatform platform;
    // The heading is no configuration and must be passed over, which the size of 1 below shows.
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
    // The output is a usable list on purpose: when the run itself failed, what it printed must be
    // dropped and not shown as the current state.
    platform.tool.listOutput = listLine("Connected", office, "Office");
    platform.tool.failure = "/usr/sbin/scutil ran past its 10 s deadline";
    const VPNReading reading = platform.backend.read();
    EXPECT_EQ(reading.unreachable, "/usr/sbin/scutil ran past its 10 s deadline");
    EXPECT_TRUE(reading.configurations.empty());
}

struct ComplainingList {
    const char* what;
    std::string output;
    std::size_t listed;  // none listed: the read failed with the complaint

    friend std::ostream& operator<<(std::ostream& os, const ComplainingList& row) {
        return os << row.what;
    }
};

class ToolBackendComplaint : public ::testing::TestWithParam<ComplainingList> {};

// A tool that exits with a status other than 0 has read nothing unless it lists something.
TEST_P(ToolBackendComplaint, FailsTheReadOnlyWhenNothingIsListed) {
    FakePlatform platform;
    platform.tool.listOutput = GetParam().output;
    // Unlike `failure`, this stands for a run that came to its end with a bad exit status, so its
    // output still counts. The complaint becomes the reason only if no configuration was found in
    // that output; a heading alone does not count as one.
    platform.tool.listComplaint = "/usr/sbin/scutil exited with status 1: no configd";
    const VPNReading reading = platform.backend.read();
    EXPECT_EQ(reading.configurations.size(), GetParam().listed);
    if (GetParam().listed == 0) {
        // The complaint has to arrive word for word, as it is the reason the read reports.
        EXPECT_EQ(reading.unreachable, platform.tool.listComplaint);
    } else {
        EXPECT_FALSE(reading.unreachable);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Outputs, ToolBackendComplaint,
    ::testing::Values(ComplainingList{"nothing", "", 0},
                      ComplainingList{"a heading alone",
                                      "Available network connection services "
                                      "in the current set (*=enabled):\n",
                                      0},
                      ComplainingList{"a usable list", listLine("Connected", office, "Office"), 1}),
    testing::NamedByWhat());

TEST(ToolBackendRead, AReadingReadIntoAgainHoldsOnlyTheNewList) {
    const std::string home = "0A4E2C1B-1D2F-4A5B-9C8D-7E6F5A4B3C2D";
    FakePlatform platform;
    VPNReading reading;
    // Sets only the three fields that a list line gives, leaving the others at their defaults, so
    // it serves for the stale entries as well as for the expected ones.
    const auto configuration = [](std::string id, std::string name, VPNStatus status) {
        VPNConfiguration made;
        made.id = std::move(id);
        made.name = std::move(name);
        made.status = status;
        return made;
    };
    // Three old entries against two listed ones: the read has to replace the first two and drop
    // the third.
    reading.configurations = {configuration("stale", "Old", VPNStatus::connected),
                              configuration("stale 2", "Older", VPNStatus::connecting),
                              configuration("stale 3", "Oldest", VPNStatus::connecting)};
    // Fields that a list line does not set. They would survive if an old entry were reused and
    // only its identifier, name and status written over.
    reading.configurations[0].kind = "openvpn";
    reading.configurations[0].failure = "it failed";
    reading.configurations[0].address = "10.0.0.1";
    platform.tool.listOutput =
        listLine("Disconnected", office, "Office") + listLine("Connecting", home, "Home");
    platform.backend.readInto(reading);
    EXPECT_EQ(reading.configurations, (std::vector<VPNConfiguration>{
                                          configuration(office, "Office", VPNStatus::disconnected),
                                          configuration(home, "Home", VPNStatus::connecting)}));

    // The list output from before is still in place, so the empty result comes from the failure
    // alone, and the two configurations just read must go.
    platform.tool.failure = "the tool could not be run";
    platform.backend.readInto(reading);
    EXPECT_EQ(reading.unreachable, "the tool could not be run");
    EXPECT_TRUE(reading.configurations.empty());

    // Now the reverse: the reason of the failed read must be cleared too, or a good list would
    // still count as unreachable.
    platform.tool.failure.reset();
    platform.tool.listOutput = listLine("Connecting", home, "Home");
    platform.backend.readInto(reading);
    EXPECT_FALSE(reading.unreachable);
    EXPECT_EQ(reading.configurations,
              (std::vector<VPNConfiguration>{configuration(home, "Home", VPNStatus::connecting)}));
}

// The list read one configuration at a time, as the command line's listing reads it: it hands
// on what a whole reading holds, asks the tool as much, and keeps as much of it.
struct ListSequence {
    const char* what;
    // The list outputs read one after the other.
    std::vector<std::string> lists;
    std::optional<std::string> complaint;
    std::optional<std::string> failure;
    // A start asked for before the first read.
    bool started;

    friend std::ostream& operator<<(std::ostream& os, const ListSequence& c) {
        return os << c.what;
    }
};

class ToolBackendOneAtATime : public ::testing::TestWithParam<ListSequence> {
  protected:
    // Called by the test itself for each of its two platforms; with its small first letter it is
    // not the `SetUp` that GoogleTest runs. The start comes last, so that it meets the tool as the
    // row describes it.
    static void setUp(FakePlatform& platform, const ListSequence& c) {
        platform.clock.uptimeSeconds = 160.0;
        platform.tool.statusOutput[office] = testing::connectedStatus("10.8.0.2", 100);
        platform.tool.listComplaint = c.complaint;
        platform.tool.failure = c.failure;
        if (c.started) platform.backend.start(office);
    }
};

TEST_P(ToolBackendOneAtATime, HandsOnWhatAWholeReadingHolds) {
    const ListSequence& c = GetParam();
    // Two platforms, as the back end remembers details and switches. With one, the second way of
    // reading would find what the first had already asked for, and the calls could not be
    // compared.
    FakePlatform whole;
    FakePlatform each;
    setUp(whole, c);
    setUp(each, c);
    // The same pair of back ends goes through all the lists of a row, so what one list left behind
    // acts on the next, as in the row that connects, goes down and connects again.
    for (const std::string& list : c.lists) {
        whole.tool.listOutput = list;
        each.tool.listOutput = list;
        const VPNReading reading = whole.backend.read();
        std::vector<VPNConfiguration> handed;
        const auto reason = each.backend.readEach(
            [&](const VPNConfiguration& configuration) { handed.push_back(configuration); });
        // The reason is returned while the configurations go to the callback, so the two parts of
        // a whole reading are compared one by one.
        EXPECT_EQ(reason, reading.unreachable);
        EXPECT_EQ(handed, reading.configurations);
        // Compares all calls since the start of the row, with arguments and order, so a status
        // question asked once too often in any round fails here even if the configurations agree.
        EXPECT_EQ(each.tool.calls, whole.tool.calls);
    }
}

const std::string otherID = "0A4E2C1B-1D2F-4A5B-9C8D-7E6F5A4B3C2D";
const std::string listHeading =
    "Available network connection services in the current set (*=enabled):\n";

// The expected results are not written down: a row only has to make both ways of reading agree. So
// the awkward inputs need no agreed answer here, such as a blank line between entries, a name with
// a tab and the byte 0xFF, or one identifier listed as connected and then as disconnected.
INSTANTIATE_TEST_SUITE_P(
    Lists, ToolBackendOneAtATime,
    ::testing::Values(ListSequence{"a heading, then configurations",
                                   {listHeading + listLine("Disconnected", office, "Office") +
                                    "\n" + listLine("Invalid", otherID, "Home\tB\xFF")},
                                   std::nullopt,
                                   std::nullopt,
                                   false},
                      ListSequence{"one identifier listed twice",
                                   {listLine("Connected", office, "Office") +
                                    listLine("Disconnected", office, "Office")},
                                   std::nullopt,
                                   std::nullopt,
                                   false},
                      ListSequence{"connected, down, and up again: its details asked anew",
                                   {listLine("Connected", office, "Office"),
                                    listLine("Connected", office, "Office") +
                                        listLine("Disconnected", otherID, "Home"),
                                    listLine("Disconnected", office, "Office"),
                                    listLine("Connected", office, "Office")},
                                   std::nullopt,
                                   std::nullopt,
                                   false},
                      ListSequence{"a start believed over the list",
                                   {listLine("Disconnected", office, "Office")},
                                   std::nullopt,
                                   std::nullopt,
                                   true},
                      ListSequence{"a complaint with nothing listed",
                                   {listHeading},
                                   "scutil exited with status 1",
                                   std::nullopt,
                                   false},
                      ListSequence{"a complaint with a usable list",
                                   {listLine("Connected", office, "Office")},
                                   "scutil exited with status 1",
                                   std::nullopt,
                                   false},
                      ListSequence{"a run that failed",
                                   {listLine("Connected", office, "Office")},
                                   std::nullopt,
                                   "scutil ran past its 10 s deadline",
                                   false}),
    testing::NamedByWhat());

// What a connected configuration's status output adds: asked once per connection.
class ToolBackendDetails : public ::testing::Test {
  protected:
    // Every call runs a new read with the configuration listed as connected, so the number of
    // calls in a test is the number of reads. The reference points into `reading`, which the next
    // call replaces, so don't hold it across calls. This member hides the identifier of the same
    // name, hence `keelbar::office` in these tests.
    const VPNConfiguration& office() {
        platform.tool.listOutput = listLine("Connected", keelbar::office, "Office");
        reading = platform.backend.read();
        return reading.configurations.at(0);
    }
    FakePlatform platform;
    VPNReading reading;
};

TEST_F(ToolBackendDetails, TurnsTheUptimeConnectTimeIntoAWallClockTimeOnce) {
    // Uptime 160 s and a connect time of 100 s make the connection 60 s old, which is what the
    // wall clock difference below must show.
    platform.clock.uptimeSeconds = 160.0;
    platform.tool.statusOutput[keelbar::office] = testing::connectedStatus("10.8.0.2", 100);
    EXPECT_EQ(office().address, "10.8.0.2");
    ASSERT_TRUE(office().connectedSince);
    EXPECT_DOUBLE_EQ((platform.clock.current - *office().connectedSince).count(), 60.0);
    // `office()` was called three times by now, yet the status was asked for once: with an address
    // and a start time known, the details are kept.
    EXPECT_EQ(platform.tool.callsOf("status"),
              (std::vector<std::vector<std::string>>{{"--nc", "status", keelbar::office}}));
}

TEST_F(ToolBackendDetails, WithoutAnAddressEveryReadAsksAgain) {
    platform.tool.statusOutput[keelbar::office] =
        "Connected\nExtended Status <dictionary> {\n  ConnectTime : 990\n}\n";
    // Reads once and gives the age of the connection in seconds. If the start were missing,
    // `value()` would throw and fail the test.
    const auto age = [&] {
        const VPNConfiguration& read = office();
        EXPECT_FALSE(read.address);
        return (platform.clock.current - read.connectedSince.value()).count();
    };
    // The connect times 990 and 995 give ages of 10 s and 5 s, both counted from an uptime of 1000
    // s. The clock does not move in this test, so a changed age can only come from a changed
    // status output.
    EXPECT_DOUBLE_EQ(age(), 10.0);
    // Without a ConnectTime the known start is kept; with one it is followed.
    platform.tool.statusOutput[keelbar::office] = "Connected\n";
    EXPECT_DOUBLE_EQ(age(), 10.0);
    platform.tool.statusOutput[keelbar::office] = "ConnectTime : 995\n";
    EXPECT_DOUBLE_EQ(age(), 5.0);
    // One status call for each of the three reads: a missing address keeps the back end asking,
    // even when the start is already known.
    EXPECT_EQ(platform.tool.callsOf("status").size(), 3u);
}

TEST_F(ToolBackendDetails, NoConnectTimeAtAllCountsFromWhenItWasSeenUp) {
    const TimePoint seen = platform.clock.current;
    EXPECT_EQ(office().connectedSince, seen);
    // The clock moves on but the start must not: taking the current time at each read would keep
    // the connection at an age of zero.
    platform.clock.advance(7);
    EXPECT_EQ(office().connectedSince, seen);
}

TEST_F(ToolBackendDetails, GoingDownForgetsThemAndTheNextConnectionAsksAnew) {
    platform.tool.statusOutput[keelbar::office] = testing::connectedStatus("10.8.0.2", 100);
    ASSERT_TRUE(office().address);
    // Read directly below and not through `office()`, which would set the list back to connected.
    platform.tool.listOutput = listLine("Disconnected", keelbar::office, "Office");
    const VPNReading down = platform.backend.read();
    EXPECT_FALSE(down.configurations.at(0).address);
    EXPECT_FALSE(down.configurations.at(0).connectedSince);
    EXPECT_EQ(office().address, "10.8.0.2");
    // One call for each connection. The read in between, with the configuration down, asks for no
    // status.
    EXPECT_EQ(platform.tool.callsOf("status").size(), 2u);
}

enum class Asked { on, off };

// The tool does not confirm a switch: what was asked is believed for three seconds.
struct BeliefCase {
    const char* what;
    Asked asked;
    // Seconds between the switch and the one read that follows. The belief holds below 3 s and is
    // over at exactly 3 s, which the rows with 2.9, 2.999 and 3.0 pin down.
    double age;
    const char* listed;
    VPNStatus shown;
    bool failed;

    friend std::ostream& operator<<(std::ostream& os, const BeliefCase& c) { return os << c.what; }
};

class ToolBackendBelief : public ::testing::TestWithParam<BeliefCase> {};

// After a start, "Disconnected" read at 1 s shows as connecting; read at 3 s it shows as
// disconnected with a failure. A stop that had no effect gives no failure: at 3 s the
// configuration simply shows as connected again. A start still listed as connecting is left alone
// even after 100 s, as the tool itself reports progress.
TEST_P(ToolBackendBelief, ShowsWhatWasAskedForUntilItIsStale) {
    const auto& row = GetParam();
    FakePlatform platform;
    platform.tool.statusOutput[office] = testing::connectedStatus("10.8.0.2", 100);
    const SwitchOutcome asked =
        row.asked == Asked::on ? platform.backend.start(office) : platform.backend.stop(office);
    ASSERT_TRUE(asked.accepted());
    platform.clock.advance(row.age);
    platform.tool.listOutput = listLine(row.listed, office, "Office");
    const VPNConfiguration read = platform.backend.read().configurations.at(0);
    EXPECT_EQ(read.status, row.shown);
    EXPECT_EQ(read.failure.has_value(), row.failed);
    if (row.failed) {
        // The name can only come from the list, since the start was given just the identifier. The
        // words are the same for the row listed as "Invalid", although its status is shown as
        // invalid.
        EXPECT_EQ(read.failure, "the tool reported Office as disconnected after the start");
    }
}

using S = VPNStatus;

// No name generator is passed, so GoogleTest numbers these tests by their position; a row put in
// the middle renames those after it.
INSTANTIATE_TEST_SUITE_P(
    Table, ToolBackendBelief,
    ::testing::Values(
        BeliefCase{"on, read connected", Asked::on, 1, "Connected", S::connected, false},
        BeliefCase{"off, read disconnected", Asked::off, 1, "Disconnected", S::disconnected, false},
        BeliefCase{"off, still connected, fresh", Asked::off, 2.9, "Connected", S::disconnecting,
                   false},
        BeliefCase{"off, still connecting, fresh", Asked::off, 0, "Connecting", S::disconnecting,
                   false},
        BeliefCase{"off, ignored: at 3 s shown as the tool says", Asked::off, 3.0, "Connected",
                   S::connected, false},
        BeliefCase{"off, read disconnecting", Asked::off, 30, "Disconnecting", S::disconnecting,
                   false},
        BeliefCase{"on, still disconnected, fresh", Asked::on, 1, "Disconnected", S::connecting,
                   false},
        BeliefCase{"on, invalid, fresh", Asked::on, 2.999, "Invalid", S::connecting, false},
        BeliefCase{"on, disconnected at 3 s fails", Asked::on, 3.0, "Disconnected", S::disconnected,
                   true},
        BeliefCase{"on, invalid later fails", Asked::on, 9, "Invalid", S::invalid, true},
        BeliefCase{"on, connecting however long", Asked::on, 100, "Connecting", S::connecting,
                   false}));

TEST(ToolBackendBeliefs, AStartSomeoneStopsMeanwhileIsOverWithoutAFailure) {
    FakePlatform platform;
    ASSERT_TRUE(platform.backend.start(office).accepted());
    platform.tool.listOutput = listLine("Disconnecting", office, "Office");
    // The listed "Disconnecting" wins over the fresh start, which would otherwise show as
    // connecting, and ends the belief in it. That is why the next read shows disconnected although
    // no time has passed.
    EXPECT_EQ(platform.backend.read().configurations.at(0).status, VPNStatus::disconnecting);
    platform.tool.listOutput = listLine("Disconnected", office, "Office");
    const VPNConfiguration read = platform.backend.read().configurations.at(0);
    EXPECT_EQ(read.status, VPNStatus::disconnected);
    // Five seconds is past the limit of three, where a start still believed in would now turn into
    // a failure.
    platform.clock.advance(5);
    EXPECT_FALSE(platform.backend.read().configurations.at(0).failure);
}

TEST(ToolBackendBeliefs, TheNextSwitchClearsTheLastFailure) {
    FakePlatform platform;
    platform.tool.listOutput = listLine("Disconnected", office, "Office");
    ASSERT_TRUE(platform.backend.start(office).accepted());
    // Past the three seconds, so that the next read records the failure which the stop then has to
    // clear.
    platform.clock.advance(4);
    ASSERT_TRUE(platform.backend.read().configurations.at(0).failure);
    ASSERT_TRUE(platform.backend.stop(office).accepted());
    EXPECT_FALSE(platform.backend.read().configurations.at(0).failure);
}

TEST(ToolBackendSwitch, AStartTheSystemRefusesIsRefusedAndReadSo) {
    FakePlatform platform;
    platform.tool.listOutput = listLine("Disconnected", office, "Office");
    const SwitchOutcome taken = platform.backend.start(office);
    EXPECT_TRUE(taken.accepted());
    EXPECT_FALSE(taken.confirmed);  // the tool does not tell how it went
    // The first start was taken, so a belief in it exists when the second is refused. The read
    // below must show disconnected and not connecting, although the clock has not moved: the
    // refusal ends that belief and leaves its own text as the failure.
    platform.starter.accepts = false;
    EXPECT_EQ(platform.backend.start(office).refusal, "the system refused to start the connection");
    // The starter notes a start it refuses as well, so two entries show that the second request
    // did reach it.
    EXPECT_EQ(platform.starter.started, (std::vector<std::string>{office, office}));
    const VPNConfiguration read = platform.backend.read().configurations.at(0);
    EXPECT_EQ(read.status, VPNStatus::disconnected);
    EXPECT_EQ(read.failure, "the system refused to start the connection");
}

TEST(ToolBackendSwitch, AStopIsRefusedOnlyWhenTheToolCannotRun) {
    FakePlatform platform;
    EXPECT_TRUE(platform.backend.stop(office).accepted());
    // A stop goes through the tool, whereas a start goes through the starter; the setting of
    // `failure` below can therefore make the stop fail.
    EXPECT_EQ(platform.tool.calls.back(), (std::vector<std::string>{"--nc", "stop", office}));
    platform.tool.failure = "/usr/sbin/scutil was killed by signal 9 (Killed)";
    EXPECT_EQ(platform.backend.stop(office).refusal,
              "/usr/sbin/scutil was killed by signal 9 (Killed)");
}

TEST(ToolBackendWait, SleepsTheWholeTimeForItTellsOfNothing) {
    FakePlatform platform;
    platform.backend.waitForChange(Seconds(0.5));
    // The fake clock notes each sleep, so a single entry of 0.5 shows that the wait is not cut
    // into shorter ones.
    EXPECT_EQ(platform.clock.slept, std::vector<double>{0.5});
}

}  // namespace
}  // namespace keelbar
