/*
 * Runs CLI::run against fakes and checks the exit status, the two outputs, and the starts and
 * stops it asks for. CLITest feeds it the list and status texts of a fake tool, and a test plays
 * the outside world by rewriting that text in clock.onSleep. CLIWithReportingBackend replaces the
 * tool with a back end whose reading is set directly and changes in onWait. Both hooks have to be
 * in place before run is called, because run returns only once its waiting is over. The
 * table-driven suites cover choosing a configuration by name, the wording of failures and the
 * escaping of outside text.
 */
#include "main/CLI.h"

#include <gtest/gtest.h>

#include <cstdio>

#include "tests/support/CaseNames.h"
#include "tests/support/FakePlatform.h"
#include "tests/support/FakeVPNBackend.h"
#include "tests/support/StringOutput.h"

namespace keelbar {
namespace {

using testing::FakePlatform;
using testing::listLine;

// The identifiers have the 36 characters the list parser demands (8-4-4-4-12) and differ in the
// first group, so a stop or start of the wrong configuration shows up in the comparisons.
const std::string idA = "AAAAAAAA-1D2F-4A5B-9C8D-7E6F5A4B3C2D";
const std::string idB = "BBBBBBBB-1D2F-4A5B-9C8D-7E6F5A4B3C2D";
const std::string idC = "CCCCCCCC-1D2F-4A5B-9C8D-7E6F5A4B3C2D";

class CLITest : public ::testing::Test {
  protected:
    // Replaces the tool's whole list output, so a second call during a wait is how a test changes
    // a status. Office VPN always comes first under idA and Home second under idB.
    void list(const std::string& a, const std::string& b) {
        platform.tool.listOutput = listLine(a, idA, "Office VPN") + listLine(b, idB, "Home");
    }
    // Returns the exit status. Both outputs are appended to by nothing but the command here, so a
    // test that runs twice clears them in between.
    int run(const std::string& command, const std::vector<std::string>& arguments = {}) {
        return CLI::run(command, arguments, platform.services(), platform.switchLock,
                        platform.translator, out, err, platform.log);
    }

    // GoogleTest builds a new fixture for every test, so recorded starts, stops, sleeps and output
    // begin afresh each time.
    FakePlatform platform;
    testing::StringOutput out;
    testing::StringOutput err;
};

TEST(CLICommands, MatchExactly) {
    for (const char* word : {"--list", "--list-json", "--connect", "--disconnect", "--toggle"}) {
        EXPECT_TRUE(CLI::isCommand(word)) << word;
    }
    // Near misses: another letter case, missing hyphens, a trailing space, the empty word, and an
    // option that is no command of the command line.
    for (const char* word : {"--LIST", "list", "-list", "--list ", "", "--eject-disk-image",
                             "--list-JSON", "--json"}) {
        EXPECT_FALSE(CLI::isCommand(word)) << word;
    }
}

TEST_F(CLITest, ListPrintsTabSeparatedLinesAndIgnoresFurtherWords) {
    // The shown duration is the uptime minus the moment of connecting in the status text: 1003 -
    // 1000 = 3 seconds, printed as 0:03. The words after --list, even one that is itself a
    // command, change nothing.
    platform.clock.uptimeSeconds = 1003.0;
    platform.tool.statusOutput[idA] = testing::connectedStatus("10.8.0.2", 1000);
    list("Connected", "Disconnected");
    EXPECT_EQ(run("--list", {"whatever", "--connect"}), 0);
    EXPECT_EQ(out.str(), "Office VPN\tConnected · 0:03\t10.8.0.2\nHome\tNot connected\n");
    EXPECT_EQ(err.str(), "");
}

// An empty list is a success with no output, unlike a tool that cannot be run, which has its own
// status and a message.
TEST_F(CLITest, ListWithNoConfigurationsPrintsNothing) {
    EXPECT_EQ(run("--list"), 0);
    EXPECT_EQ(out.str(), "");
}

// The listing of --list, made as the list is read, is byte for byte the one a command that
// builds the services writes (here a --disconnect of one already down), at every size.
TEST_F(CLITest, ListReadsAsTheListingOfTheServicesAtEverySize) {
    // Holds a tab, a carriage return, an escape, a backslash, the C1 control U+009B in its two
    // UTF-8 bytes, and a lone 0xFF. The first five come out as backslash escapes; the last is not
    // valid UTF-8 and becomes U+FFFD, the bytes EF BF BD.
    const std::string hostile = "Evil\t\r\x1b[2J\\\xc2\x9b\xff";
    const std::string hostileShown = "Evil\\t\\r\\x1b[2J\\\\\\x9b\xEF\xBF\xBD";
    for (const int count : {0, 1, 2, 3'000}) {
        SCOPED_TRACE(count);
        platform.tool.listOutput = "Available network connection services:\n";
        platform.tool.statusOutput.clear();
        std::string expected;
        for (int i = 0; i < count; ++i) {
            // Room for the 36 characters of the identifier and the terminating NUL.
            char id[37];
            std::snprintf(id, sizeof id, "%08X-1D2F-4A5B-9C8D-7E6F5A4B3C2D", i);
            // Every ninth configuration is up and every fifth has the hostile name, so the two
            // coincide now and then, first at i = 44. The sizes 1 and 2 hold neither kind; 3'000
            // holds both.
            const bool up = i % 9 == 8;
            const std::string name = i % 5 == 4 ? hostile : "VPN " + std::to_string(i);
            const std::string shown = i % 5 == 4 ? hostileShown : name;
            platform.tool.listOutput += listLine(up ? "Connected" : "Disconnected", id, name);
            if (up) {
                // Keeps each address distinct and its last two numbers in range: i = 2996 gives
                // 2996 / 250 = 11 and 2996 % 250 = 246, so 10.8.11.246.
                const std::string address =
                    "10.8." + std::to_string(i / 250) + "." + std::to_string(i % 250);
                // Connected i % 60 seconds before uptime 1000, the reading this test expects of
                // the fake clock. For i = 8 the status text says 992 and the row shows 0:08, with
                // the zero added by hand below ten.
                platform.tool.statusOutput[id] = testing::connectedStatus(address, 1000 - i % 60);
                expected += shown + "\tConnected · 0:" + (i % 60 < 10 ? "0" : "") +
                            std::to_string(i % 60) + "\t" + address + "\n";
            } else {
                expected += shown + "\tNot connected\n";
            }
        }
        out.clear();
        EXPECT_EQ(run("--list"), CLI::succeeded);
        EXPECT_EQ(out.str(), expected);
        // With no configuration there is no "VPN 0" to name, so the second half would end as a
        // failed lookup.
        if (count == 0) continue;
        const std::string listed = out.str();
        out.clear();
        // "VPN 0" is down (0 % 9 is not 8), so the command switches nothing and goes straight to
        // its closing listing, which must equal what --list wrote.
        EXPECT_EQ(run("--disconnect", {"VPN 0"}), CLI::succeeded);
        EXPECT_EQ(out.str(), listed);
    }
    EXPECT_EQ(err.str(), "");
}

// A partial name counts only when it fits one configuration. "o" occurs in "Office VPN" and in
// "Home" when case is ignored, so nothing is started and the message quotes both names.
TEST_F(CLITest, NoMatchNamesEveryConfiguration) {
    list("Disconnected", "Disconnected");
    EXPECT_EQ(run("--connect", {"o"}), 2);  // both names contain it
    EXPECT_EQ(out.str(), "");
    EXPECT_EQ(err.str(), "No single VPN matches \"o\". Available: \"Office VPN\", \"Home\"\n");
    EXPECT_TRUE(platform.starter.started.empty());
}

TEST_F(CLITest, MessagesFollowTheTranslationAndTheListingStaysEnglish) {
    // The first entry swaps %1 and %2, which shows that arguments are placed by number and not by
    // position. The quoted-name pattern is translated too, so each name appears in angle brackets.
    // The last two entries would alter the listing if it were translated.
    platform.translator.catalogue = {
        {"No single VPN matches \"%1\". Available: %2", "%2 -- none is %1"},
        {"\"%1\"", "<%1>"},
        {"Not connected", "off"},
        {"Connected \u00b7 %1", "on for %1"}};
    list("Connected", "Disconnected");
    EXPECT_EQ(run("--connect", {"x"}), 2);
    EXPECT_EQ(err.str(), "<Office VPN>, <Home> -- none is x\n");
    EXPECT_EQ(run("--list"), 0);
    EXPECT_EQ(out.str(), "Office VPN\tConnected · 0:00\nHome\tNot connected\n");
}

// With no words the query is the empty string, and with nothing configured the part after
// "Available:" stays empty; the line is still written.
TEST_F(CLITest, NoConfigurationsLeaveTheNameListEmpty) {
    EXPECT_EQ(run("--toggle"), 2);
    EXPECT_EQ(err.str(), "No single VPN matches \"\". Available: \n");
}

// The shell hands over "office" and "vpn" as two words. Joined as "office vpn" they equal "Office
// VPN" when case is ignored.
TEST_F(CLITest, NameWordsAreJoinedWithSpaces) {
    list("Connected", "Disconnected");
    EXPECT_EQ(run("--connect", {"office", "vpn"}), 0);  // already connected: nothing switched
    EXPECT_TRUE(platform.starter.started.empty());
    EXPECT_TRUE(platform.clock.slept.empty());
    EXPECT_EQ(out.str(), "Office VPN\tConnected · 0:00\nHome\tNot connected\n");
}

TEST_F(CLITest, ConnectWaitsForConnected) {
    list("Disconnected", "Disconnected");
    int refreshes = 0;
    // The hook runs inside each sleep. The list changes during the third, so the read that follows
    // it is the first to see Connected, which gives exactly three sleeps of half a second.
    platform.clock.onSleep = [&] {
        if (++refreshes == 3) list("Connected", "Disconnected");
    };
    EXPECT_EQ(run("--connect", {"Office"}), 0);
    EXPECT_EQ(platform.starter.started, std::vector<std::string>{idA});
    EXPECT_EQ(platform.clock.slept, (std::vector<double>{0.5, 0.5, 0.5}));
    EXPECT_EQ(out.str(), "Office VPN\tConnected · 0:00\nHome\tNot connected\n");
}

// Switching over takes a stop of Home as well as a start of Office, and the list must follow both
// for the wait to end.
TEST_F(CLITest, ConnectSwitchesOverFromTheOther) {
    list("Disconnected", "Connected");
    platform.clock.onSleep = [&] {
        if (!platform.tool.callsOf("stop").empty()) list("Disconnected", "Disconnected");
        // Comes after the line for the stop on purpose: once the start was made, its list replaces
        // the one just set, and Office reads Connected.
        if (!platform.starter.started.empty()) list("Connected", "Disconnected");
    };
    EXPECT_EQ(run("--connect", {"Office"}), 0);
    EXPECT_EQ(platform.tool.callsOf("stop"),
              (std::vector<std::vector<std::string>>{{"--nc", "stop", idB}}));
    EXPECT_EQ(platform.starter.started, std::vector<std::string>{idA});
}

// A refusal is known from the start call itself, so there is nothing to wait for: no sleep, exit
// status 1, and the row shows the failure although the tool still says Disconnected.
TEST_F(CLITest, ARefusedStartEndsAtOnceWithStatusOne) {
    list("Disconnected", "Disconnected");
    platform.starter.accepts = false;
    EXPECT_EQ(run("--connect", {"Office"}), 1);
    EXPECT_TRUE(platform.clock.slept.empty());
    EXPECT_EQ(out.str(), "Office VPN\tCouldn’t connect\nHome\tNot connected\n");
}

// The tool reports no reason for failing; it just goes on saying Disconnected. That is not taken
// as a failure right after a start, but only once three seconds have passed, which is 6 sleeps of
// 0.5 s.
TEST_F(CLITest, AFailureReadAfterThreeSecondsEndsTheWait) {
    list("Disconnected", "Disconnected");
    EXPECT_EQ(run("--connect", {"Office"}), 1);
    EXPECT_EQ(platform.clock.slept.size(), 6u);  // 3.0 s of 0.5 s sleeps, then the failure shows
}

// A status that never becomes Disconnected keeps the command waiting for the full 60 seconds: 120
// sleeps of 0.5 s.
TEST_F(CLITest, AStuckStatusWaitsUntilTheDeadline) {
    list("Invalid", "Disconnected");
    EXPECT_EQ(run("--disconnect", {"office"}), 1);
    EXPECT_EQ(platform.clock.slept.size(), 120u);
    EXPECT_EQ(out.str(), "Office VPN\tUnavailable\nHome\tNot connected\n");
}

TEST_F(CLITest, DisconnectWaitsForDisconnected) {
    list("Connected", "Disconnected");
    platform.clock.onSleep = [&] { list("Disconnected", "Disconnected"); };
    EXPECT_EQ(run("--disconnect", {"Office"}), 0);
    EXPECT_EQ(platform.tool.callsOf("stop").size(), 1u);
    EXPECT_EQ(out.str(), "Office VPN\tNot connected\nHome\tNot connected\n");
}

// Already being in the wanted state is a success, and no stop reaches the tool.
TEST_F(CLITest, DisconnectOfADisconnectedServiceSwitchesNothing) {
    list("Disconnected", "Disconnected");
    EXPECT_EQ(run("--disconnect", {"Home"}), 0);
    EXPECT_TRUE(platform.tool.callsOf("stop").empty());
}

// One row for each status word of the tool: whether toggling a configuration that reads so starts
// it or stops it.
struct ToggleCase {
    std::string status;
    bool startsOffice;
    bool stopsOffice;

    // GoogleTest prints the parameter with this when a case fails.
    friend std::ostream& operator<<(std::ostream& os, const ToggleCase& c) {
        return os << c.status;
    }
};

class Toggle : public CLITest, public ::testing::WithParamInterface<ToggleCase> {};

// Connecting counts as active and is stopped; Disconnecting counts as inactive and is started
// again. The exit status is left unchecked, since the list is never changed after the switch and
// the wait cannot end in success.
TEST_P(Toggle, InvertsIsActive) {
    list(GetParam().status, "Disconnected");
    run("--toggle", {"Office"});
    EXPECT_EQ(!platform.starter.started.empty(), GetParam().startsOffice) << GetParam().status;
    EXPECT_EQ(!platform.tool.callsOf("stop").empty(), GetParam().stopsOffice) << GetParam().status;
}

INSTANTIATE_TEST_SUITE_P(Table, Toggle,
                         ::testing::Values(ToggleCase{"Connected", false, true},
                                           ToggleCase{"Connecting", false, true},
                                           ToggleCase{"Disconnected", true, false},
                                           ToggleCase{"Disconnecting", true, false}));

// run does not refuse a word it does not know but treats it as a disconnect, so a caller has to
// ask isCommand first if it wants only the known commands.
TEST_F(CLITest, UnknownCommandsCountAsDisconnect) {
    list("Connected", "Disconnected");
    platform.clock.onSleep = [&] { list("Disconnected", "Disconnected"); };
    EXPECT_EQ(run("--whatever", {"Office"}), 0);
    EXPECT_EQ(platform.tool.callsOf("stop").size(), 1u);
}

// A configuration missing from the list is not read as failed or disconnected. The wait therefore
// goes on for all 120 sleeps instead of ending after the three seconds of a plain Disconnected,
// and the closing listing holds just what the tool still names.
TEST_F(CLITest, AConfigurationThatVanishesKeepsItsLastStateUntilTheDeadline) {
    list("Disconnected", "Disconnected");
    platform.clock.onSleep = [&] {
        platform.tool.listOutput = listLine("Disconnected", idB, "Home");
    };
    EXPECT_EQ(run("--connect", {"Office"}), 1);
    EXPECT_EQ(platform.clock.slept.size(), 120u);
    EXPECT_EQ(out.str(), "Home\tNot connected\n");
}

TEST_F(CLITest, AToolThatCannotRunIsReportedWithAStatusOfItsOwn) {
    list("Connected", "Disconnected");
    // The list text set above stays in place, so an empty standard output shows that the failure
    // wins over any text, for listing and switching commands alike.
    platform.tool.failure = "/usr/sbin/scutil could not be started (No such file or directory)";
    for (const char* command : {"--list", "--list-json", "--connect", "--disconnect", "--toggle"}) {
        out.clear();
        err.clear();
        EXPECT_EQ(run(command, {"Office"}), CLI::unreachable) << command;
        EXPECT_EQ(out.str(), "") << command;
        EXPECT_EQ(err.str(),
                  "keelbar: /usr/sbin/scutil could not be started (No such file or directory)\n")
            << command;
    }
    EXPECT_TRUE(platform.starter.started.empty());
}

// The same refusal as above, seen from standard error: the reason follows the quoted name, and the
// listing alone would not tell it.
TEST_F(CLITest, ARefusedStartSaysWhy) {
    list("Disconnected", "Disconnected");
    platform.starter.accepts = false;
    EXPECT_EQ(run("--connect", {"Office"}), CLI::failed);
    EXPECT_EQ(err.str(),
              "keelbar: couldn’t connect \"Office VPN\": the system refused to start the "
              "connection\n");
}

// Connecting means that the named one is up and the others are not, so Home is stopped even though
// Office needs no start. The list still reads Home as Connected here, and the command succeeds all
// the same: its result rests on Office.
TEST_F(CLITest, ConnectingOneThatIsUpStopsTheOthers) {
    list("Connected", "Connected");
    EXPECT_EQ(run("--connect", {"Office"}), CLI::succeeded);
    EXPECT_TRUE(platform.starter.started.empty());
    EXPECT_EQ(platform.tool.callsOf("stop"),
              (std::vector<std::vector<std::string>>{{"--nc", "stop", idB}}));
}

// Another process must be able to switch while this one waits, so the lock is taken for each
// decision and let go before each sleep. The hook samples it at the one moment when it has to be
// free.
TEST_F(CLITest, TheLockIsHeldForDecisionsOnlyNeverWhileWaiting) {
    list("Disconnected", "Connected");
    std::vector<bool> heldWhileWaiting;
    platform.clock.onSleep = [&] {
        heldWhileWaiting.push_back(platform.switchLock.held);
        if (!platform.starter.started.empty()) list("Connected", "Disconnected");
        // Home goes down only between the stop and the start; without the second condition this
        // line would undo the Connected list set just above.
        if (!platform.tool.callsOf("stop").empty() && platform.starter.started.empty())
            list("Disconnected", "Disconnected");
    };
    EXPECT_EQ(run("--connect", {"Office"}), CLI::succeeded);
    EXPECT_FALSE(platform.switchLock.held);
    EXPECT_GE(platform.switchLock.taken, 2);  // the first decision, then each refresh
    EXPECT_EQ(heldWhileWaiting, std::vector<bool>(heldWhileWaiting.size(), false));
}

TEST_F(CLITest, AReadThatFailsDuringTheWaitEndsIt) {
    list("Disconnected", "Disconnected");
    platform.clock.onSleep = [&] { platform.tool.failure = "the tool ran past its deadline"; };
    // A failed read during the wait gives the status for an unreachable back end, not the one for
    // a failed connection, since how the start went is unknown.
    EXPECT_EQ(run("--connect", {"Office"}), CLI::unreachable);
    // Nothing is listed that the back end has not said.
    EXPECT_EQ(out.str(), "");
    EXPECT_EQ(err.str(), "keelbar: the tool ran past its deadline\n");
}

struct LookupCase {
    const char* what;
    std::vector<std::string> names;
    std::string query;
    // The index of the configuration switched, or -1 when the query names none.
    int picked;
    // Empty when the query picks a configuration; the text is compared only when picked is -1.
    std::string error;

    friend std::ostream& operator<<(std::ostream& os, const LookupCase& c) { return os << c.what; }
};

class Lookup : public ::testing::TestWithParam<LookupCase> {};

// Yields a well-formed identifier for a single digit only: 1 gives 00000001-..., while 10 would
// make the first group nine characters long.
std::string idOf(std::size_t index) {
    return "0000000" + std::to_string(index) + "-1D2F-4A5B-9C8D-7E6F5A4B3C2D";
}

TEST_P(Lookup, PicksOneOrSaysWhyNot) {
    const LookupCase& c = GetParam();
    FakePlatform platform;
    for (std::size_t i = 0; i < c.names.size(); ++i) {
        platform.tool.listOutput += listLine("Disconnected", idOf(i), c.names[i]);
    }
    testing::StringOutput out;
    testing::StringOutput err;
    // After the start the list holds just the picked configuration, and under another name, "x".
    // The command can succeed only by following the identifier it settled on, not by looking the
    // name up again.
    platform.clock.onSleep = [&] {
        if (c.picked >= 0) {
            platform.tool.listOutput =
                listLine("Connected", idOf(static_cast<std::size_t>(c.picked)), "x");
        }
    };
    const int status = CLI::run("--connect", {c.query}, platform.services(), platform.switchLock,
                                platform.translator, out, err, platform.log);
    if (c.picked < 0) {
        EXPECT_EQ(status, CLI::noMatch);
        EXPECT_EQ(err.str(), c.error);
        EXPECT_TRUE(platform.starter.started.empty());
    } else {
        EXPECT_EQ(status, CLI::succeeded) << err.str();
        EXPECT_EQ(platform.starter.started,
                  std::vector<std::string>{idOf(static_cast<std::size_t>(c.picked))});
    }
}

// An exact name goes before one that matches ignoring case: "office" picks index 1 of Office and
// office. Against Office and OFFICE it equals neither exactly and both loosely, so the answer is
// an error that lists their identifiers. An identifier picks one of two equal names, in either
// letter case.
INSTANTIATE_TEST_SUITE_P(
    Table, Lookup,
    ::testing::Values(
        LookupCase{"the same case wins", {"Office", "office"}, "office", 1, ""},
        LookupCase{"the identifier", {"Office", "Office"}, idOf(1), 1, ""},
        LookupCase{"the identifier in lower case",
                   {"A", "B"},
                   "00000001-1d2f-4a5b-9c8d-7e6f5a4b3c2d",
                   1,
                   ""},
        LookupCase{"ignoring case", {"Office", "Home"}, "OFFICE", 0, ""},
        LookupCase{"two with the same name",
                   {"Office", "Office", "Home"},
                   "Office",
                   -1,
                   "More than one VPN is named \"Office\": \"Office\" (" + idOf(0) +
                       "), \"Office\" (" + idOf(1) + "). Name one by its identifier.\n"},
        LookupCase{"two equal ignoring case",
                   {"Office", "OFFICE"},
                   "office",
                   -1,
                   "More than one VPN is named \"office\": \"Office\" (" + idOf(0) +
                       "), \"OFFICE\" (" + idOf(1) + "). Name one by its identifier.\n"}),
    keelbar::testing::NamedByWhat());

// Against a back end that tells of outcomes as they happen.
class CLIWithReportingBackend : public ::testing::Test {
  protected:
    // Both configurations start out disconnected. The handlers capture this, which is sound
    // because the fixture outlives the back end it owns.
    CLIWithReportingBackend() {
        backend.reading.configurations = {configuration(idA, "Office"), configuration(idB, "Home")};
        // A switch taken reads as under way until the back end tells more.
        backend.onStart = [this](const std::string& id) { backend.set(id, VPNStatus::connecting); };
        backend.onStop = [this](const std::string& id) {
            backend.set(id, VPNStatus::disconnecting);
        };
    }
    // A bare configuration without kind, address, connection time or failure; tests add what they
    // need.
    static VPNConfiguration configuration(std::string id, std::string name) {
        VPNConfiguration made;
        made.id = std::move(id);
        made.name = std::move(name);
        made.status = VPNStatus::disconnected;
        return made;
    }
    // Takes the name as one word. The services are built from the back end and the clock alone,
    // with no tool in between.
    int run(const std::string& command, const std::string& name) {
        return CLI::run(command, {name}, {backend, clock}, lock, english, out, err, log);
    }

    testing::FakeVPNBackend backend;
    testing::FakeClock clock;
    testing::FakeSwitchLock lock;
    testing::FakeDebugLog log;
    const Untranslated english{};
    testing::StringOutput out;
    testing::StringOutput err;
};

TEST_F(CLIWithReportingBackend, TheJSONListingHoldsWhatTheTabListingShowsInValues) {
    auto& configurations = backend.reading.configurations;
    configurations[0].kind = "openvpn";
    configurations[0].status = VPNStatus::connected;
    configurations[0].address = "10.8.0.2";
    // 999.25 s is 16 minutes and 39.25 seconds. The tab listing shows 16:39, dropping the
    // fraction, and the JSON form gives the moment of connecting in whole seconds of UTC.
    configurations[0].connectedSince = clock.current - Seconds(999.25);
    configurations[1].failure = "the VPN service failed";
    configurations.push_back(configuration(idC, "Lab \"B\"\\x\ty\x1b[2J"));
    configurations.back().status = VPNStatus::invalid;
    EXPECT_EQ(CLI::run("--list-json", {"ignored", "words"}, {backend, clock}, lock, english, out,
                       err, log),
              CLI::succeeded);
    EXPECT_EQ(out.str(),
              "{\"id\":\"" + idA +
                  "\",\"name\":\"Office\",\"kind\":\"openvpn\",\"state\":\"connected\","
                  "\"connected_since\":\"2027-01-15T07:43:20Z\",\"address\":\"10.8.0.2\"}\n"
                  "{\"id\":\"" +
                  idB +
                  "\",\"name\":\"Home\",\"kind\":null,\"state\":\"failed\","
                  "\"connected_since\":null,\"address\":null}\n"
                  "{\"id\":\"" +
                  idC +
                  "\",\"name\":\"Lab \\\"B\\\"\\\\x\\ty\\u001b[2J\",\"kind\":null,"
                  "\"state\":\"unavailable\",\"connected_since\":null,\"address\":null}\n");
    EXPECT_EQ(err.str(), "");

    out.clear();
    EXPECT_EQ(CLI::run("--list", {}, {backend, clock}, lock, english, out, err, log),
              CLI::succeeded);
    EXPECT_TRUE(
        out.str().starts_with("Office\tConnected · 16:39\t10.8.0.2\nHome\tCouldn’t connect\nLab "))
        << out.str();
}

// A back end that gives a reason needs no three-second grace: the first reading with a failure
// ends the command after a single wait.
TEST_F(CLIWithReportingBackend, AFailureReportedEndsTheWaitAtOnceWithTheReason) {
    backend.onWait = [&] { backend.set(idA, VPNStatus::disconnected, "the VPN service failed"); };
    EXPECT_EQ(run("--connect", "Office"), CLI::failed);
    EXPECT_EQ(backend.waits.size(), 1u);
    EXPECT_EQ(err.str(), "keelbar: couldn’t connect \"Office\": the VPN service failed\n");
    EXPECT_EQ(out.str(), "Office\tCouldn’t connect\nHome\tNot connected\n");
}

TEST_F(CLIWithReportingBackend, ARefusedStopEndsAtOnceWithTheReason) {
    backend.set(idA, VPNStatus::connected);
    // With the handler gone nothing moves Office away from connected, so the refusal is the only
    // news and the listing still shows it as up. No connection time was set, hence "Connected"
    // without a duration.
    backend.onStop = nullptr;
    backend.stopOutcome = SwitchOutcome::refused("Not authorized to control networking.");
    EXPECT_EQ(run("--disconnect", "Office"), CLI::failed);
    EXPECT_TRUE(backend.waits.empty());
    EXPECT_EQ(err.str(),
              "keelbar: couldn’t disconnect \"Office\": Not authorized to control networking.\n");
    EXPECT_EQ(out.str(), "Office\tConnected\nHome\tNot connected\n");
}

// The stop was accepted and the status still reads connected; the failure text that comes with it
// is what ends the wait before the deadline.
TEST_F(CLIWithReportingBackend, AStopThatFailsLaterEndsTheWaitWithTheReason) {
    backend.set(idA, VPNStatus::connected);
    backend.onWait = [&] { backend.set(idA, VPNStatus::connected, "Not authorized"); };
    EXPECT_EQ(run("--disconnect", "Office"), CLI::failed);
    EXPECT_EQ(backend.waits.size(), 1u);
    EXPECT_EQ(err.str(), "keelbar: couldn’t disconnect \"Office\": Not authorized\n");
}

// Waiting goes through the back end, which can wake early on news, and not through the clock's
// sleep. Each wait is bounded by half a second.
TEST_F(CLIWithReportingBackend, TheWaitWakesOnNewsAndEndsWhenConnected) {
    int waits = 0;
    backend.onWait = [&] {
        if (++waits == 2) backend.set(idA, VPNStatus::connected);
    };
    EXPECT_EQ(run("--connect", "Office"), CLI::succeeded);
    EXPECT_EQ(backend.waits, (std::vector<double>{0.5, 0.5}));
    EXPECT_TRUE(clock.slept.empty());
}

TEST_F(CLIWithReportingBackend, ABackEndThatStallsAWhileIsWaitedFor) {
    // Copied before the command runs, because the stalled reading put in at the first wait throws
    // the configurations away and the fourth wait has to bring them back.
    const VPNReading answering = backend.reading;
    int waits = 0;
    backend.onWait = [&] {
        ++waits;
        if (waits == 1) {
            // The third value tells a stall from an end: true means the back end may answer again,
            // so the command keeps waiting through waits 2 and 3; with false, as in the next test,
            // it gives up at once.
            backend.reading = {
                {},
                "NetworkManager is not answering: NetworkManager did not answer within 2 s",
                true};
        } else if (waits == 4) {
            backend.reading = answering;
            backend.set(idA, VPNStatus::connected);
        }
    };
    EXPECT_EQ(run("--connect", "Office"), CLI::succeeded);
    EXPECT_EQ(waits, 4);
    EXPECT_EQ(err.str(), "");
}

TEST_F(CLIWithReportingBackend, ABackEndThatIsGoneEndsTheWaitAtOnce) {
    backend.onWait = [&] {
        backend.reading = {{},
                           "NetworkManager is not running (org.freedesktop.NetworkManager has no "
                           "owner on the system bus)",
                           false};
    };
    EXPECT_EQ(run("--connect", "Office"), CLI::unreachable);
    EXPECT_EQ(backend.waits.size(), 1u);
    EXPECT_EQ(out.str(), "");
}

// The lock is asked for once with a limit of 60 seconds. When that runs out the message names the
// holder, the status is failed rather than unreachable, and no start was made.
TEST_F(CLIWithReportingBackend, AHeldLockIsWaitedForWithinTheBoundThenNamed) {
    lock.heldBy = "another process holds the switch lock: PID 4242 (keelbar --connect Home)";
    EXPECT_EQ(run("--connect", "Office"), CLI::failed);
    EXPECT_EQ(lock.waits, std::vector<double>{60.0});
    EXPECT_EQ(err.str(),
              "keelbar: another process holds the switch lock: PID 4242 (keelbar "
              "--connect Home)\n");
    EXPECT_TRUE(backend.started.empty());
}

// How a switch that did not end as asked says why: every failure has its line.
struct WhyNotCase {
    const char* what;
    const char* command;
    // Whether Office is up before the command.
    bool officeUp;
    // What the back end reads at each wait, from the first on; the last holds.
    std::vector<std::pair<VPNStatus, VPNStatus>> readings;
    // What the back end answers to any stop, including the one the command sends to call off its
    // own start after the deadline.
    SwitchOutcome stopOutcome;
    const char* message;
    // Whether the command's start was called off at the end.
    bool calledOff;

    friend std::ostream& operator<<(std::ostream& os, const WhyNotCase& c) { return os << c.what; }
};

class CLIWhyNot : public CLIWithReportingBackend,
                  public ::testing::WithParamInterface<WhyNotCase> {};

TEST_P(CLIWhyNot, SaysWhyOnOneLine) {
    const WhyNotCase& c = GetParam();
    if (c.officeUp) backend.set(idA, VPNStatus::connected);
    backend.stopOutcome = c.stopOutcome;
    std::size_t waited = 0;
    backend.onWait = [&] {
        // Moves the fake clock on by the length of the wait just made, so the 60-second deadline
        // arrives without real time passing.
        clock.advance(backend.waits.back());
        // Walks through the readings and then stays on the last. With two of them, the waits use
        // indices 0, 1, 1 and so on.
        const auto& [office, home] = c.readings.at(std::min(waited++, c.readings.size() - 1));
        backend.set(idA, office);
        backend.set(idB, home);
    };
    EXPECT_EQ(run(c.command, "Office"), CLI::failed);
    EXPECT_EQ(err.str(), std::string(c.message) + "\n");
    // A stop counts as calling off only for --connect; for --disconnect it is the command itself.
    // It says that a stop was asked for, not that it worked: the refused case has it true as well.
    EXPECT_EQ(!backend.stopped.empty() && std::string(c.command) == "--connect", c.calledOff);
}

using S = VPNStatus;

// In the first three cases only the answer to the final stop differs. A confirmed one lets the
// message say the attempt was called off; a stop merely accepted or refused leaves "it may still
// come up". In the race, Office going down while Home comes up is taken as another switch's doing,
// and no stop is sent.
INSTANTIATE_TEST_SUITE_P(
    Table, CLIWhyNot,
    ::testing::Values(
        WhyNotCase{"out of time, the start called off",
                   "--connect",
                   false,
                   {{S::connecting, S::disconnected}},
                   SwitchOutcome::confirmedOutcome(),
                   "keelbar: \"Office\" did not connect within 60 s; the attempt was called off",
                   true},
        WhyNotCase{"out of time, a stop the back end only passes on",
                   "--connect",
                   false,
                   {{S::connecting, S::disconnected}},
                   SwitchOutcome::acceptedOutcome(),
                   "keelbar: \"Office\" did not connect within 60 s; it may still come up",
                   true},
        WhyNotCase{"out of time, the stop refused",
                   "--connect",
                   false,
                   {{S::connecting, S::disconnected}},
                   SwitchOutcome::refused("Not authorized"),
                   "keelbar: \"Office\" did not connect within 60 s, and the attempt could not be "
                   "called off (Not authorized); it may still come up",
                   true},
        WhyNotCase{"down again with no reason",
                   "--connect",
                   false,
                   {{S::connecting, S::disconnected}, {S::disconnected, S::disconnected}},
                   SwitchOutcome::acceptedOutcome(),
                   "keelbar: couldn’t connect \"Office\": it was reported disconnected after "
                   "the start, with no reason given",
                   false},
        WhyNotCase{"a race lost to another switch",
                   "--connect",
                   false,
                   {{S::disconnecting, S::connecting}},
                   SwitchOutcome::acceptedOutcome(),
                   "keelbar: \"Office\" was switched off by another switch to \"Home\"",
                   false},
        WhyNotCase{"a stop that never ends",
                   "--disconnect",
                   true,
                   {{S::connected, S::disconnected}},
                   SwitchOutcome::acceptedOutcome(),
                   "keelbar: \"Office\" did not disconnect within 60 s; it reads Connected",
                   false}),
    keelbar::testing::NamedByWhat());

// What the back end names or says is data: the listing keeps its fields a line, and no message
// holds a control character or a second line.
struct HostileCase {
    // The two optional reasons take different paths: failure belongs to one configuration and is
    // read during the wait, while unreachable replaces the whole reading before the command
    // starts.
    const char* what;
    std::string officeName;
    std::optional<std::string> officeAddress;
    // Why the back end says a switch failed, read at the first wait.
    std::optional<std::string> failure;
    std::optional<std::string> unreachable;
    const char* command;
    std::string query;
    std::string out;
    std::string err;

    friend std::ostream& operator<<(std::ostream& os, const HostileCase& c) { return os << c.what; }
};

class CLIHostileText : public CLIWithReportingBackend,
                       public ::testing::WithParamInterface<HostileCase> {};

TEST_P(CLIHostileText, IsWrittenEscaped) {
    const HostileCase& c = GetParam();
    backend.reading.configurations[0].name = c.officeName;
    if (c.officeAddress) {
        backend.set(idA, VPNStatus::connected);
        backend.reading.configurations[0].address = c.officeAddress;
    }
    // Has to come after the lines that write to configurations[0], since it leaves the list of
    // configurations empty.
    if (c.unreachable) backend.reading = {{}, c.unreachable};
    backend.onWait = [&] { backend.set(idA, VPNStatus::disconnected, c.failure); };
    run(c.command, c.query);
    EXPECT_EQ(out.str(), c.out);
    EXPECT_EQ(err.str(), c.err);
}

// The NUL case passes the length 8 (3 + 1 + 4), as the literal would otherwise end at the NUL.
// "gone" is split before "2J" because the compiler would read the 2 as a further hex digit. In the
// last message the back end's own line feed is written as \n, and the real one after it ends the
// line.
INSTANTIATE_TEST_SUITE_P(
    Table, CLIHostileText,
    ::testing::Values(
        HostileCase{"a listing forged by a line feed and tabs", "Evil\nHome\tConnected",
                    "10.8.0.2\x1b[2J", std::nullopt, std::nullopt, "--list", "",
                    "Evil\\nHome\\tConnected\tConnected\t10.8.0.2\\x1b[2J\nHome\tNot connected\n",
                    ""},
        HostileCase{"a name with NUL in the no-match message", std::string("Nul\0Byte", 8),
                    std::nullopt, std::nullopt, std::nullopt, "--connect", "nothing\x07", "",
                    "No single VPN matches \"nothing\\x07\". Available: \"Nul\\x00Byte\", "
                    "\"Home\"\n"},
        HostileCase{"a back end's reason with controls and a second line", "Office\x1b]0;owned\x07",
                    std::nullopt, "\x1b[31mdenied\r\nkeelbar: connected", std::nullopt, "--connect",
                    "office", "Office\\x1b]0;owned\\x07\tCouldn’t connect\nHome\tNot connected\n",
                    "keelbar: couldn’t connect \"Office\\x1b]0;owned\\x07\": "
                    "\\x1b[31mdenied\\r\\nkeelbar: connected\n"},
        HostileCase{"an unreachable back end's reason", "Office", std::nullopt, std::nullopt,
                    "gone\xc2\x9b"
                    "2J\n",
                    "--disconnect", "Office", "", "keelbar: gone\\x9b2J\\n\n"}),
    keelbar::testing::NamedByWhat());

// An unreachable back end must not look like one without configurations: that would be an empty
// listing with success, whereas here --list has a status and a message of its own.
TEST_F(CLIWithReportingBackend, AnUnreachableBackEndIsNamedForEveryCommand) {
    backend.reading = {{},
                       "NetworkManager is not running (org.freedesktop.NetworkManager has no "
                       "owner on the system bus)"};
    EXPECT_EQ(run("--list", ""), CLI::unreachable);
    EXPECT_EQ(err.str(),
              "keelbar: NetworkManager is not running (org.freedesktop.NetworkManager has no "
              "owner on the system bus)\n");
}

}  // namespace
}  // namespace keelbar
