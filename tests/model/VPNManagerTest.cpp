/*
 * Drives VPNManager over a fake platform whose clock, event loop, tool, starter and locks the
 * tests move by hand. A test sets the listing the tool will give, refreshes or fires the timer,
 * then looks at the services, the recorded tool calls and the started identifiers. Two managers
 * share the platform: one decides a switch inside setActive, the other asks for a lock and decides
 * once the test grants it. The listing doesn't follow a stop or a start by itself, so a test has
 * to list each new state before the refresh that should see it.
 */
#include "model/VPNManager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "tests/support/CaseNames.h"
#include "tests/support/FakePlatform.h"
#include "tests/support/FakeVPNBackend.h"

namespace keelbar {
namespace {

using testing::FakePlatform;
using testing::listLine;
using testing::NamedByWhat;

// Each begins with the letter that most tests give its service as a name, and Merge::read relies
// on that when it takes the first character as the name.
const std::string idA = "AAAAAAAA-1D2F-4A5B-9C8D-7E6F5A4B3C2D";
const std::string idB = "BBBBBBBB-1D2F-4A5B-9C8D-7E6F5A4B3C2D";
const std::string idC = "CCCCCCCC-1D2F-4A5B-9C8D-7E6F5A4B3C2D";

// The two managers read the same tool but keep separate services, so a refresh of one leaves the
// other as it was. Tests of monitoring and of the deferred lock use tray, the others manager.
class ManagerTest : public ::testing::Test {
  protected:
    // Replaces the whole listing without refreshing. The managers keep their old state until they
    // next read, which lets a test put an outside change between two readings.
    void list(const std::vector<std::tuple<std::string, std::string, std::string>>& lines) {
        platform.tool.listOutput =
            "Available network connection services in the current set (*=enabled):\n";
        for (const auto& [status, id, name] : lines)
            platform.tool.listOutput += listLine(status, id, name);
    }
    // The usual start of a switch-over: A connected, B down, and both read by manager. tray hasn't
    // read anything at this point.
    void twoUp() {
        list({{"Connected", idA, "A"}, {"Disconnected", idB, "B"}});
        manager.refresh();
    }
    // Asks manager afresh each time and gives null when no single service matches, so tests of
    // tray have to ask tray instead.
    std::shared_ptr<VPNService> named(const std::string& name) { return manager.service(name); }

    // Declared before the managers because members are built in order and destroyed in reverse:
    // the platform has to exist before them and outlive them.
    FakePlatform platform;
    // Decides at once, as under a command that holds the switch lock.
    VPNManager manager{platform.services()};
    // Monitors, and takes the switch lock without waiting, as the tray does.
    VPNManager tray{platform.services(), platform.monitor()};
    int changes = 0;
};

TEST_F(ManagerTest, RefreshMergesByIdentifierKeepingTheObjects) {
    list({{"Disconnected", idA, "Office"}, {"Disconnected", idB, "Home"}});
    manager.refresh();
    // Keeping the pointers lets the later comparisons tell an updated object from a new one with
    // equal contents.
    const auto office = manager.services.at(0);
    const auto home = manager.services.at(1);

    // Changes order, name and status in one reading: B moves to the front under a new name, A
    // begins to connect, and C is new with a status word the parser doesn't know.
    list({{"Disconnected", idB, "Home 2"}, {"Connecting", idA, "Office"}, {"Bogus", idC, "New"}});
    manager.refresh();
    ASSERT_EQ(manager.services.size(), 3u);
    EXPECT_EQ(manager.services[0], home);
    EXPECT_EQ(home->name, "Home 2");
    EXPECT_EQ(manager.services[1], office);
    EXPECT_EQ(office->status, VPNStatus::connecting);
    EXPECT_EQ(manager.services[2]->status, VPNStatus::invalid);

    list({{"Disconnected", idB, "Home 2"}});
    manager.refresh();
    EXPECT_EQ(manager.services, std::vector<std::shared_ptr<VPNService>>{home});

    // An empty listing from a read that worked means there are no configurations, so the services
    // go. A read that fails keeps them.
    platform.tool.listOutput.clear();
    manager.refresh();
    EXPECT_TRUE(manager.services.empty());
}

// Identifiers listed before and after a change; each listed configuration must find the
// first service of its identifier from the refresh before, or be new.
struct MergeCase {
    const char* what;
    std::vector<std::string> before;
    std::vector<std::string> after;

    friend std::ostream& operator<<(std::ostream& os, const MergeCase& c) { return os << c.what; }
};

class Merge : public ManagerTest, public ::testing::WithParamInterface<MergeCase> {
  protected:
    // The returned copy keeps services alive after a later refresh drops them. Otherwise a new
    // service could be given the address of a freed one and pass for it in the pointer comparison.
    std::vector<std::shared_ptr<VPNService>> read(const std::vector<std::string>& ids) {
        std::vector<std::tuple<std::string, std::string, std::string>> lines;
        for (const std::string& id : ids) lines.emplace_back("Disconnected", id, id.substr(0, 1));
        list(lines);
        manager.refresh();
        return manager.services;
    }
};

TEST_P(Merge, EachConfigurationFindsTheFirstServiceOfItsIdentifier) {
    const MergeCase& c = GetParam();
    // An ASSERT inside the lambda leaves only the lambda, so the second step still runs when the
    // first one has the wrong size.
    const auto expectFirstOf = [&](const std::vector<std::string>& earlierIDs,
                                   const std::vector<std::shared_ptr<VPNService>>& earlier,
                                   const std::vector<std::shared_ptr<VPNService>>& now,
                                   const char* step) {
        ASSERT_EQ(now.size(), c.after.size()) << c.what << ", " << step;
        for (std::size_t i = 0; i < now.size(); ++i) {
            // Finds the position whose object the entry must hold. With B, A, B listed before and
            // after, the last entry looks up B, gets position 0 and so must share the object of
            // the first entry.
            const auto first = std::find(earlierIDs.begin(), earlierIDs.end(), c.after[i]);
            if (first == earlierIDs.end()) {
                // Demands only that the object isn't one of the earlier ones. Whether two new
                // entries with the same identifier share an object is left open here; the second
                // reading then expects both to hold the first one's.
                EXPECT_EQ(std::find(earlier.begin(), earlier.end(), now[i]), earlier.end())
                    << c.what << ", " << step << ": entry " << i << " is new";
            } else {
                EXPECT_EQ(now[i], earlier[static_cast<std::size_t>(first - earlierIDs.begin())])
                    << c.what << ", " << step << ": entry " << i;
            }
            EXPECT_EQ(now[i]->id(), c.after[i]);
        }
    };
    const auto before = read(c.before);
    const auto after = read(c.after);
    expectFirstOf(c.before, before, after, "after the change");
    // And once more unchanged: every entry keeps the object it has, or the first of its
    // identifier where the list holds it twice.
    expectFirstOf(c.after, after, read(c.after), "read again");
}

// The rows change the list at its start, in its middle and at its end, and repeat identifiers,
// since a merge that relies on positions can be right for some of these and wrong for others.
INSTANTIATE_TEST_SUITE_P(
    Cases, Merge,
    ::testing::Values(MergeCase{"unchanged", {idA, idB, idC}, {idA, idB, idC}},
                      MergeCase{"one inserted in the middle", {idA, idC}, {idA, idB, idC}},
                      MergeCase{"the first removed", {idA, idB, idC}, {idB, idC}},
                      MergeCase{"the last removed", {idA, idB, idC}, {idA, idB}},
                      MergeCase{"two swapped", {idA, idB, idC}, {idA, idC, idB}},
                      MergeCase{"one appended", {idA, idB}, {idA, idB, idC}},
                      MergeCase{"all new", {idA}, {idB, idC}},
                      MergeCase{"a new identifier listed twice", {idA}, {idA, idB, idB}},
                      MergeCase{"a known identifier listed twice", {idA, idB}, {idA, idB, idA}},
                      MergeCase{"listed twice before", {idB, idA, idB}, {idB, idA, idB}}),
    NamedByWhat());

// twoUp brings one refresh, and setActive and toggle add one call each, which makes 3. Switching
// off B counts although B is listed as down.
TEST_F(ManagerTest, OnChangeRunsAfterEveryRefreshAndSwitch) {
    manager.onChange = [this] { ++changes; };
    twoUp();
    manager.setActive(named("B"), false);
    manager.toggle(named("B"));
    EXPECT_EQ(changes, 3);
}

// Invalid doesn't count as up, so B needn't go down first: no stop is sent and A starts within
// setActive.
TEST_F(ManagerTest, SwitchOnWithNothingElseUpConnectsAtOnce) {
    list({{"Disconnected", idA, "A"}, {"Invalid", idB, "B"}});
    manager.refresh();
    manager.setActive(named("A"), true);
    EXPECT_EQ(platform.starter.started, std::vector<std::string>{idA});
    EXPECT_FALSE(named("A")->isWaiting);
    EXPECT_TRUE(platform.tool.callsOf("stop").empty());
}

TEST_F(ManagerTest, SwitchOverStopsTheOthersAndConnectsWhenTheyAreDown) {
    twoUp();
    const auto a = named("A");
    const auto b = named("B");
    manager.setActive(b, true);
    // This status comes from the stop itself, since the listing still says connected.
    EXPECT_EQ(a->status, VPNStatus::disconnecting);
    EXPECT_EQ(platform.tool.callsOf("stop"),
              (std::vector<std::vector<std::string>>{{"--nc", "stop", idA}}));
    EXPECT_TRUE(b->isWaiting);
    EXPECT_EQ(b->statusText(platform.translator), "Switching…");
    EXPECT_TRUE(platform.starter.started.empty());

    // Disconnecting still counts as up, so this refresh leaves B waiting.
    list({{"Disconnecting", idA, "A"}, {"Disconnected", idB, "B"}});
    manager.refresh();
    EXPECT_TRUE(platform.starter.started.empty());

    list({{"Disconnected", idA, "A"}, {"Disconnected", idB, "B"}});
    manager.refresh();
    EXPECT_EQ(platform.starter.started, std::vector<std::string>{idB});
    EXPECT_FALSE(b->isWaiting);
    // Connecting is set by the start, as the listing just read says disconnected.
    EXPECT_EQ(b->status, VPNStatus::connecting);
}

// The limit is exclusive: B waits at 15.0 s and starts at 15.001 s, though A is still listed as
// connected. A VPN that won't go down can delay the switch but not prevent it.
TEST_F(ManagerTest, APendingServiceWaitsAtMostFifteenSeconds) {
    twoUp();
    manager.setActive(named("B"), true);
    platform.clock.advance(15.0);
    manager.refresh();  // A still reads connected; exactly 15 s still waits
    EXPECT_TRUE(platform.starter.started.empty());
    platform.clock.advance(0.001);
    manager.refresh();
    EXPECT_EQ(platform.starter.started, std::vector<std::string>{idB});
}

TEST_F(ManagerTest, SwitchingOffThePendingServiceWithdrawsIt) {
    twoUp();
    const auto b = named("B");
    manager.setActive(b, true);
    manager.toggle(b);  // waiting counts as active
    EXPECT_FALSE(b->isWaiting);
    // B gets a stop although it was never started. The earlier stop of A isn't taken back.
    EXPECT_EQ(platform.tool.callsOf("stop").back(),
              (std::vector<std::string>{"--nc", "stop", idB}));
    // With A down, this is the reading that would have started B, had it still been waiting.
    list({{"Disconnected", idA, "A"}, {"Disconnected", idB, "B"}});
    manager.refresh();
    EXPECT_TRUE(platform.starter.started.empty());
}

// One service waits at a time: choosing C ends the wait of B and takes its place.
TEST_F(ManagerTest, ANewSwitchOverReplacesThePendingOne) {
    list({{"Connected", idA, "A"}, {"Disconnected", idB, "B"}, {"Disconnected", idC, "C"}});
    manager.refresh();
    const auto b = named("B");
    const auto c = named("C");
    manager.setActive(b, true);
    platform.clock.advance(10);
    manager.setActive(c, true);  // A is disconnecting: still up
    EXPECT_FALSE(b->isWaiting);
    EXPECT_TRUE(c->isWaiting);

    // The wait restarted with C: 10 s after the first switch is only 6 s into the second.
    platform.clock.advance(6);
    // 16 s after the first switch, the limit counted from there has passed; if C had inherited it,
    // C would start in this refresh.
    manager.refresh();
    EXPECT_TRUE(platform.starter.started.empty());

    // Switching off another service leaves the pending one alone.
    manager.setActive(b, false);
    EXPECT_TRUE(c->isWaiting);
}

TEST_F(ManagerTest, SwitchingOnAnotherCallsOffTheEarlierWaitingOne) {
    list({{"Connected", idA, "A"}, {"Disconnected", idB, "B"}});
    manager.refresh();
    const auto a = named("A");
    const auto b = named("B");
    manager.setActive(b, true);
    manager.setActive(a, true);  // A is going down for B: the user changed their mind
    EXPECT_EQ(platform.starter.started, std::vector<std::string>{idA});
    EXPECT_FALSE(b->isWaiting);
    // A is down and more than 15 s have gone by. Either would start B if its wait had survived, so
    // the starter still holding A alone shows that it hasn't.
    list({{"Disconnected", idA, "A"}, {"Disconnected", idB, "B"}});
    platform.clock.advance(20);
    manager.refresh();
    EXPECT_EQ(platform.starter.started, std::vector<std::string>{idA});
}

// Without the monitor argument the manager has no loop to put a timer on. A connecting service, a
// switch and an open menu would each bring a timer in tray; here they leave the loop empty, while
// the menu state is still recorded.
TEST_F(ManagerTest, NotMonitoringSchedulesNothing) {
    VPNManager idle{platform.services()};
    list({{"Connecting", idA, "A"}});
    idle.refresh();
    idle.setActive(idle.services[0], false);
    idle.setMenuIsOpen(true);
    EXPECT_TRUE(platform.loop.scheduled.empty());
    EXPECT_TRUE(idle.menuIsOpen());
}

// The first reading is made inside startMonitoring and doesn't wait for a timer. With nothing in
// motion, the next one is due in 5 s.
TEST_F(ManagerTest, MonitoringWatchesTheNetworkAndRefreshesAtOnce) {
    list({{"Connected", idA, "A"}});
    tray.startMonitoring();
    EXPECT_TRUE(platform.changes.callback);
    EXPECT_EQ(tray.services.size(), 1u);
    EXPECT_EQ(platform.loop.lastInterval(), 5.0);
}

// Polling doesn't depend on notices of network changes. The two list calls are the one in
// startMonitoring and the one the timer makes, after which the timer is set again.
TEST_F(ManagerTest, WithoutAStorePollingStillRuns) {
    platform.changes.available = false;
    tray.startMonitoring();
    EXPECT_EQ(platform.loop.lastInterval(), 5.0);
    platform.loop.fire();
    EXPECT_EQ(platform.tool.callsOf("list").size(), 2u);
    EXPECT_EQ(platform.loop.lastInterval(), 5.0);
}

struct IntervalCase {
    const char* what;
    std::string status;
    bool menuOpen;
    double interval;

    friend std::ostream& operator<<(std::ostream& os, const IntervalCase& c) {
        return os << c.what;
    }
};

class Interval : public ManagerTest, public ::testing::WithParamInterface<IntervalCase> {};

// A is connected in each row, so the status of B or the menu decides: a service on its way up or
// down, or an open menu, gives 1 s, anything else here 5 s. Firing the timer runs a refresh, which
// then sets the interval being checked.
TEST_P(Interval, FollowsWhatIsHappening) {
    list({{"Connected", idA, "A"}, {GetParam().status, idB, "B"}});
    tray.startMonitoring();
    if (GetParam().menuOpen) tray.setMenuIsOpen(true);
    platform.loop.fire();
    EXPECT_EQ(platform.loop.lastInterval(), GetParam().interval) << GetParam().what;
}

INSTANTIATE_TEST_SUITE_P(
    Table, Interval,
    ::testing::Values(IntervalCase{"all settled", "Disconnected", false, 5.0},
                      IntervalCase{"invalid is settled", "Invalid", false, 5.0},
                      IntervalCase{"connecting", "Connecting", false, 1.0},
                      IntervalCase{"disconnecting", "Disconnecting", false, 1.0},
                      IntervalCase{"menu open", "Disconnected", true, 1.0}));

TEST_F(ManagerTest, PendingAndSwitchesAndTheMenuReschedule) {
    twoUp();
    tray.startMonitoring();
    tray.setActive(named("B"), true);
    EXPECT_EQ(platform.loop.lastInterval(), 0.5);
    platform.loop.fire();  // A reads connected again: B still pending, and waiting counts
    EXPECT_EQ(platform.loop.lastInterval(), 1.0);

    tray.setMenuIsOpen(true);
    EXPECT_EQ(platform.loop.lastInterval(), 1.0);
    tray.setMenuIsOpen(false);
    EXPECT_EQ(platform.loop.lastInterval(), 5.0);
    tray.setMenuIsOpen(false);  // every write reschedules
    // One timer each from startMonitoring, the switch, the fired refresh, opening the menu,
    // closing it and closing it again.
    EXPECT_EQ(platform.loop.scheduled.size(), 6u);
}

TEST_F(ManagerTest, NetworkChangesBringTheRefreshForwardButNeverPutItOff) {
    list({{"Connected", idA, "A"}});
    tray.startMonitoring();
    EXPECT_EQ(platform.loop.lastInterval(), 5.0);
    // The first notice puts a refresh 0.3 s away in place of the 5 s one, and the others find it
    // due soon enough. If each notice restarted the delay, a steady stream of them would hold the
    // refresh off for ever.
    for (int i = 0; i < 10'000; ++i) platform.changes.notify();
    EXPECT_EQ(platform.loop.waiting(0.3), 1u);
    EXPECT_EQ(platform.loop.scheduled.size(), 2u);  // the later changes left it where it was
    EXPECT_EQ(platform.tool.callsOf("list").size(), 1u);
    platform.loop.fire();
    EXPECT_EQ(platform.tool.callsOf("list").size(), 2u);
    EXPECT_EQ(platform.loop.lastInterval(), 5.0);

    // A refresh due sooner stays due sooner.
    tray.setMenuIsOpen(true);
    // The menu's timer of 1 s now has 0.1 s left, less than the 0.3 s a notice asks for, so it
    // stays.
    platform.clock.advance(0.9);
    platform.changes.notify();
    EXPECT_EQ(platform.loop.lastInterval(), 1.0);
}

// The handler reads nothing itself; it posts a refresh to the loop, so the services change only on
// the loop's thread. Calls made while one refresh is already posted add no second one.
TEST_F(ManagerTest, TheBackEndsNewsIsTakenInAtTheNextTurnOfTheLoop) {
    testing::FakeVPNBackend backend;
    VPNManager fed{{backend, platform.clock}, platform.monitor()};
    fed.startMonitoring();
    const int before = backend.reads;
    ASSERT_TRUE(backend.handler);
    // News from the back end's thread, many at once: one refresh, with no delay.
    for (int i = 0; i < 100; ++i) backend.handler();
    EXPECT_EQ(backend.reads, before);
    platform.loop.runPosted();
    EXPECT_EQ(backend.reads, before + 1);
    // A call after the posted refresh has run must post a new one. If the mark that one is posted
    // were never cleared, the first burst would be the last news taken in.
    backend.handler();
    platform.loop.runPosted();
    EXPECT_EQ(backend.reads, before + 2);
}

// Each case starts a background read, does something on the main thread and then lets the read
// finish with Office connected. That result counts only when nothing came in between; after a
// refresh or a decided switch it is out of date and Office stays disconnected.
TEST_F(ManagerTest, ABackgroundReadingIsTakenInUnlessANewerOneCameFirst) {
    struct Case {
        const char* what;
        // What the tray does on the main thread while the background read runs.
        std::function<void()> meanwhile;
        VPNStatus officeAfter;
    };
    const std::vector<Case> cases = {
        {"nothing", [] {}, VPNStatus::connected},
        {"a refresh", [this] { tray.refresh(); }, VPNStatus::disconnected},
        {"a switch decided",
         [this] {
             // The decision falls when the lock is granted and makes a reading of its own, which
             // is what overtakes the background one.
             tray.setActive(tray.service("Home"), true);
             ASSERT_TRUE(platform.trayLock.grant());
         },
         VPNStatus::disconnected},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        list({{"Disconnected", idA, "Office"}, {"Disconnected", idB, "Home"}});
        // Puts both services back to disconnected, whatever the case before left behind.
        tray.refresh();
        platform.clock.uptimeSeconds += 1;
        const std::size_t reads = platform.tool.callsOf("list").size();
        // The second request finds one still open and adds nothing, so a single read is queued.
        // Neither call runs the tool on the main thread, hence the unchanged count.
        tray.refreshInBackground();
        tray.refreshInBackground();
        EXPECT_EQ(platform.tool.callsOf("list").size(), reads);
        ASSERT_EQ(platform.reader.waiting.size(), 1u);
        c.meanwhile();
        // What the background read finds was so before whatever the main thread did.
        list({{"Connected", idA, "Office"}, {"Disconnected", idB, "Home"}});
        ASSERT_TRUE(platform.reader.finish());
        EXPECT_EQ(tray.service("Office")->status, c.officeAfter);
    }
}

// The read outlives the manager, and both its end and what it posts to the loop come too late.
// There is no expectation for the drop itself: touching the destroyed manager would show as a
// crash or a sanitizer report.
TEST_F(ManagerTest, ABackgroundReadingThatArrivesAfterTheManagerWentIsDropped) {
    {
        VPNManager gone{platform.services(), platform.monitor()};
        gone.refreshInBackground();
    }
    EXPECT_TRUE(platform.reader.finish());
    platform.loop.runAll();
}

TEST_F(ManagerTest, NewsThatArrivesAfterTheManagerWentIsDropped) {
    testing::FakeVPNBackend backend;
    std::function<void()> handler;
    {
        VPNManager fed{{backend, platform.clock}, platform.monitor()};
        fed.startMonitoring();
        // The copy plays a call that the back end had already begun: clearing backend.handler
        // can't reach it. Called once before the manager goes and once after, it covers both a
        // refresh left in the loop and a late call, and neither may read.
        handler = backend.handler;
        handler();
    }
    // The back end outlives the manager, so the manager takes its handler back when it is
    // destroyed.
    EXPECT_FALSE(backend.handler);
    const int before = backend.reads;
    handler();
    platform.loop.runPosted();
    EXPECT_EQ(backend.reads, before);
}

// A timer left in the loop would call into the destroyed manager when it fired.
TEST_F(ManagerTest, DestroyingTheManagerCancelsItsTimer) {
    {
        VPNManager shortLived{platform.services(), platform.monitor()};
        shortLived.startMonitoring();
        EXPECT_TRUE(platform.loop.pending());
    }
    EXPECT_FALSE(platform.loop.pending());
}

struct MatchCase {
    std::string query;
    std::optional<std::string> found;

    friend std::ostream& operator<<(std::ostream& os, const MatchCase& c) {
        return os << "query \"" << c.query << "\"";
    }
};

class Matching : public ManagerTest, public ::testing::WithParamInterface<MatchCase> {};

TEST_P(Matching, EqualityWinsThenASingleContainingName) {
    list({{"Disconnected", idA, "Work"},
          {"Disconnected", idB, "Work Backup"},
          {"Disconnected", idC, "Büro Zürich"}});
    manager.refresh();
    const auto service = manager.service(GetParam().query);
    // Turns a null service into nullopt before its name is touched, so hits and misses share one
    // expectation.
    EXPECT_EQ(service ? std::optional(service->name) : std::nullopt, GetParam().found)
        << GetParam().query;
}

// The query work equals Work and wins although Work Backup contains it too, while or is in both
// names and so picks neither. BÜRO shows that case is ignored beyond ASCII. Part of an identifier
// finds nothing, and neither does a byte that isn't valid UTF-8.
INSTANTIATE_TEST_SUITE_P(
    Table, Matching,
    ::testing::Values(MatchCase{"work", "Work"}, MatchCase{"BACKUP", "Work Backup"},
                      MatchCase{"or", std::nullopt}, MatchCase{"Home", std::nullopt},
                      MatchCase{"", std::nullopt}, MatchCase{"BÜRO", "Büro Zürich"},
                      MatchCase{"zürich", "Büro Zürich"}, MatchCase{"AAAAAAAA", std::nullopt},
                      MatchCase{"\xFF", std::nullopt}));

// Every name contains the empty string, so with a single service a containing match would pick it
// for no query at all. The empty query therefore counts by equality alone.
TEST_F(ManagerTest, TheEmptyQueryPicksOnlyAnEmptyName) {
    list({{"Disconnected", idA, "Work"}, {"Disconnected", idB, ""}});
    manager.refresh();
    EXPECT_EQ(manager.service(""), manager.services[1]);
}

// Nothing is known after a failed read, so the text becomes Unavailable and the address goes, but
// the objects stay, and pointers held elsewhere remain good. The next reading that works clears
// the failure and fills the same objects.
TEST_F(ManagerTest, AFailedReadKeepsTheServicesButClaimsNothingOfThem) {
    twoUp();
    const auto a = named("A");
    // Set after twoUp, so that refresh isn't counted and the failed one alone makes 1.
    manager.onChange = [&] { ++changes; };
    platform.tool.failure = "/usr/sbin/scutil ran past its 10 s deadline";
    manager.refresh();
    EXPECT_EQ(manager.unreachable(), "/usr/sbin/scutil ran past its 10 s deadline");
    ASSERT_EQ(manager.services.size(), 2u);
    EXPECT_EQ(manager.services[0], a);
    EXPECT_EQ(a->statusText(platform.translator), "Unavailable");
    EXPECT_FALSE(a->address);
    EXPECT_EQ(changes, 1);

    platform.tool.failure.reset();
    manager.refresh();
    EXPECT_FALSE(manager.unreachable());
    EXPECT_EQ(named("A"), a);
}

// Without a reading nobody can tell whether A is down, so the wait ends, even at 20 s, when the
// limit alone would have started B. The later listing with A down doesn't bring it back.
TEST_F(ManagerTest, AFailedReadCallsOffThePendingService) {
    twoUp();
    manager.setActive(named("B"), true);
    platform.tool.failure = "the tool was killed by signal 9";
    platform.clock.advance(20);
    manager.refresh();
    EXPECT_FALSE(named("B")->isWaiting);
    platform.tool.failure.reset();
    list({{"Disconnected", idA, "A"}, {"Disconnected", idB, "B"}});
    manager.refresh();
    EXPECT_TRUE(platform.starter.started.empty());
}

// The refresh that no longer lists B ends its wait as well. When B is listed again with A down
// nothing starts, so the wait isn't remembered by identifier.
TEST_F(ManagerTest, APendingServiceWhoseConfigurationWentIsDropped) {
    twoUp();
    manager.setActive(named("B"), true);
    list({{"Connected", idA, "A"}});
    manager.refresh();
    list({{"Disconnected", idA, "A"}, {"Disconnected", idB, "B"}});
    manager.refresh();
    EXPECT_TRUE(platform.starter.started.empty());
    EXPECT_FALSE(named("B")->isWaiting);
}

// B starts at second 16, the first past the limit, and only once, although the listing calls it
// disconnected to the end. The reading also overrides the disconnecting that the stop had set on
// A.
TEST_F(ManagerTest, AVPNThatIgnoresTheStopIsAskedOnceAndShownAsTheToolSays) {
    twoUp();
    manager.setActive(named("B"), true);
    // A never goes down: the tool keeps listing it connected.
    for (int second = 1; second <= 20; ++second) {
        platform.clock.advance(1);
        manager.refresh();
    }
    EXPECT_EQ(platform.tool.callsOf("stop").size(), 1u);
    EXPECT_EQ(platform.starter.started, std::vector<std::string>{idB});
    EXPECT_EQ(named("A")->status, VPNStatus::connected);
    // rfind from position 0 tests for a prefix, which leaves the text free to go on after the
    // status word.
    EXPECT_EQ(named("A")->statusText(platform.translator).rfind("Connected", 0), 0u);
}

// A is already up and needs neither a start nor a wait; switching it on comes down to making it
// the only one.
TEST_F(ManagerTest, SwitchingOnOneThatIsUpOnlyStopsTheOthers) {
    list({{"Connected", idA, "A"}, {"Connected", idB, "B"}});
    manager.refresh();
    manager.setActive(named("A"), true);
    EXPECT_FALSE(named("A")->isWaiting);
    EXPECT_TRUE(platform.starter.started.empty());
    EXPECT_EQ(platform.tool.callsOf("stop"),
              (std::vector<std::vector<std::string>>{{"--nc", "stop", idB}}));
}

// B came up by other means while it waited. A is down as well, which would normally start B, so
// its own status has to be looked at first.
TEST_F(ManagerTest, APendingServiceThatCameUpMeanwhileIsNotStartedAgain) {
    twoUp();
    manager.setActive(named("B"), true);
    list({{"Disconnected", idA, "A"}, {"Connected", idB, "B"}});
    manager.refresh();
    EXPECT_FALSE(named("B")->isWaiting);
    EXPECT_TRUE(platform.starter.started.empty());
}

// Equality with case comes first, so Office finds the first entry alone. Two names equal office,
// and both are returned as ambiguous instead of one being chosen. A full identifier, compared
// without case, tells them apart.
TEST_F(ManagerTest, LookupReachesEveryConfiguration) {
    list({{"Disconnected", idA, "Office"},
          {"Disconnected", idB, "office"},
          {"Disconnected", idC, "office"}});
    manager.refresh();
    EXPECT_EQ(manager.lookup("Office").service, manager.services[0]);
    const auto twins = manager.lookup("office");
    EXPECT_FALSE(twins.service);
    EXPECT_EQ(twins.ambiguous,
              (std::vector<std::shared_ptr<VPNService>>{manager.services[1], manager.services[2]}));
    EXPECT_EQ(manager.lookup("cccccccc-1d2f-4a5b-9c8d-7e6f5a4b3c2d").service, manager.services[2]);
    // Several names that only contain the query name none, and are no ambiguity to list.
    const auto containing = manager.lookup("ffic");
    EXPECT_FALSE(containing.service);
    EXPECT_TRUE(containing.ambiguous.empty());
}

TEST_F(ManagerTest, APendingServiceKeepsDownWhatOthersSwitchOnMeanwhile) {
    twoUp();
    manager.setActive(named("B"), true);
    // Another program starts C while B waits for A.
    list({{"Disconnecting", idA, "A"}, {"Disconnected", idB, "B"}, {"Connecting", idC, "C"}});
    manager.refresh();
    EXPECT_EQ(platform.tool.callsOf("stop"), (std::vector<std::vector<std::string>>{
                                                 {"--nc", "stop", idA}, {"--nc", "stop", idC}}));
    // Asked once: the next refresh does not ask again while the stop is on its way.
    manager.refresh();
    EXPECT_EQ(platform.tool.callsOf("stop").size(), 2u);
    EXPECT_TRUE(named("B")->isWaiting);
}

// The tray asks for the switch lock and decides once it holds it, on a reading made then.
class TraySwitching : public ManagerTest {
  protected:
    // Each test begins with A up, one reading made and a timer waiting. The base fixture's manager
    // plays no part here, so in() asks tray.
    void SetUp() override {
        list({{"Connected", idA, "A"}, {"Disconnected", idB, "B"}, {"Disconnected", idC, "C"}});
        tray.startMonitoring();
    }
    std::shared_ptr<VPNService> in(const std::string& name) { return tray.service(name); }
};

// A switch-over takes the lock twice, once to stop A and once to start B, and lets it go in
// between, so other processes can switch while B waits. The text changes at the click, before
// anything is decided.
TEST_F(TraySwitching, NothingIsSwitchedBeforeTheLockIsHeldAndItIsLetGoAfter) {
    tray.setActive(in("B"), true);
    EXPECT_EQ(in("B")->statusText(platform.translator), "Switching…");
    EXPECT_TRUE(platform.tool.callsOf("stop").empty());
    const auto reads = platform.tool.callsOf("list").size();
    ASSERT_TRUE(platform.trayLock.grant());
    EXPECT_EQ(platform.tool.callsOf("list").size(), reads + 1);  // decided on a new reading
    EXPECT_EQ(platform.tool.callsOf("stop"),
              (std::vector<std::vector<std::string>>{{"--nc", "stop", idA}}));
    EXPECT_FALSE(platform.trayLock.held);

    // B waits for A; the refresh that finds A down takes the lock again to start B.
    list({{"Disconnected", idA, "A"}, {"Disconnected", idB, "B"}, {"Disconnected", idC, "C"}});
    platform.loop.fire();
    EXPECT_TRUE(platform.starter.started.empty());
    ASSERT_TRUE(platform.trayLock.grant());
    EXPECT_EQ(platform.starter.started, std::vector<std::string>{idB});
    EXPECT_EQ(platform.trayLock.released, 2);
}

// By the tray's old reading the stop would go to A. The reading made under the lock finds A down
// and C up, so only C is stopped and B waits for it.
TEST_F(TraySwitching, TheDecisionIsTakenOnWhatIsUpWhenTheLockIsHeld) {
    // A command switched A off and C on between the tray's last reading and its click.
    tray.setActive(in("B"), true);
    list({{"Disconnected", idA, "A"}, {"Disconnected", idB, "B"}, {"Connected", idC, "C"}});
    ASSERT_TRUE(platform.trayLock.grant());
    EXPECT_EQ(platform.tool.callsOf("stop"),
              (std::vector<std::vector<std::string>>{{"--nc", "stop", idC}}));
    EXPECT_TRUE(platform.starter.started.empty());
    EXPECT_TRUE(in("B")->isWaiting);
}

// Four clicks share one lock request: until the grant a click only replaces the wish before it.
// The last wish is A on, and A is still up, so the grant finds nothing to do.
TEST_F(TraySwitching, AChangeOfMindEndsWithTheLastChoice) {
    const auto a = in("A");
    // Off A, then B on, then C on, then A on again, all before the lock comes.
    tray.setActive(a, false);
    tray.setActive(in("B"), true);
    tray.setActive(in("C"), true);
    EXPECT_FALSE(in("B")->isWaiting);
    tray.setActive(a, true);
    EXPECT_FALSE(in("C")->isWaiting);
    EXPECT_EQ(platform.trayLock.requests, 1);
    ASSERT_TRUE(platform.trayLock.grant());
    // A stays up and nothing else was started or stopped.
    EXPECT_TRUE(platform.tool.callsOf("stop").empty());
    EXPECT_TRUE(platform.starter.started.empty());
    // Past the limit and after one more refresh no lock request is open, which shows that neither
    // B nor C was left waiting.
    platform.clock.advance(20);
    platform.loop.fire();
    EXPECT_FALSE(platform.trayLock.grant());
}

TEST_F(TraySwitching, AChangeOfMindAfterEachDecisionEndsWithTheLastChoiceToo) {
    const auto a = in("A");
    const auto b = in("B");
    tray.setActive(b, true);  // A goes down for B
    ASSERT_TRUE(platform.trayLock.grant());
    // The new reading still lists A as connected, but A has been told to stop. It is therefore
    // started again and not taken to be up.
    tray.setActive(a, true);  // and A is wanted after all
    ASSERT_TRUE(platform.trayLock.grant());
    EXPECT_EQ(platform.starter.started, std::vector<std::string>{idA});
    EXPECT_FALSE(b->isWaiting);
    list({{"Connecting", idA, "A"}, {"Disconnected", idB, "B"}, {"Disconnected", idC, "C"}});
    // Twenty seconds reach past the limit of 15, so a wait left over for B would show as another
    // start or stop. The result of grant() is ignored because a round may have no request open.
    for (int i = 0; i < 20; ++i) {
        platform.clock.advance(1);
        platform.loop.fire();
        platform.trayLock.grant();
    }
    EXPECT_EQ(platform.starter.started, std::vector<std::string>{idA});
    EXPECT_EQ(platform.tool.callsOf("stop").size(), 1u);
}

TEST_F(TraySwitching, ALockThatCannotBeHadCallsTheSwitchOffAndSaysWhy) {
    tray.setActive(in("B"), true);
    // Meanwhile the tray goes on: refreshes and further clicks wait for nothing.
    platform.loop.fire();
    // This click joins the request already open and replaces the wish for B, so the refusal lands
    // on C.
    tray.setActive(in("C"), true);
    EXPECT_EQ(platform.trayLock.requests, 1);
    ASSERT_TRUE(platform.trayLock.refuse(
        "another process holds the switch lock: PID 42 (keelbar --connect A)"));
    EXPECT_FALSE(in("C")->isWaiting);
    EXPECT_EQ(in("C")->statusText(platform.translator), "Couldn’t connect");
    EXPECT_EQ(in("C")->failure,
              "another process holds the switch lock: PID 42 (keelbar --connect A)");
    EXPECT_TRUE(platform.tool.callsOf("stop").empty());
    // A refusal ends the wish for good: the lock isn't asked for again, so there is nothing to
    // grant.
    EXPECT_FALSE(platform.trayLock.grant());
}

TEST_F(TraySwitching, AManagerGoneBeforeTheLockCameLetsItGo) {
    testing::FakeDeferredSwitchLock lock;
    {
        // The monitor's parts are listed one by one so that a lock of the test's own can take the
        // place of the platform's and be granted after the manager is gone.
        VPNManager shortLived{
            platform.services(),
            {platform.loop, platform.changes, lock, platform.log, platform.reader}};
        shortLived.startMonitoring();
        shortLived.setActive(shortLived.services.at(1), true);
    }
    // The request is still granted after its manager's end. It has to let the lock go without
    // touching the manager, or the lock would stay held with nobody left to release it.
    ASSERT_TRUE(lock.grant());
    EXPECT_FALSE(lock.held);
}

}  // namespace
}  // namespace keelbar
