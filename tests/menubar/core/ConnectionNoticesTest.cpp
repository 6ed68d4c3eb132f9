/*
 * Feeds ConnectionNotices one state after another and checks which notices each brings. A case is
 * a list of steps, and a step holds what was read, which switches are pending, why the back end is
 * unreachable if it is, and the notices expected. One observer lives through all steps of a case,
 * since a notice comes from comparing a state with what went before; the order of steps is
 * therefore part of the case. The last test covers the other end, how connectionState builds such
 * a state from a VPNManager.
 */
#include "menubar/core/ConnectionNotices.h"

#include <gtest/gtest.h>

#include <ostream>

#include "tests/support/CaseNames.h"
#include "tests/support/FakePlatform.h"
#include "tests/support/FakeToolRunner.h"

namespace keelbar {
namespace {

using testing::NamedByWhat;
using Configuration = ConnectionState::Configuration;
using Asked = ConnectionState::Asked;

// Leaves the texts in English, so the cases can spell out the wording itself.
const Untranslated english;

constexpr VPNStatus connected = VPNStatus::connected;
// A VPN that goes from connected to connecting has not dropped yet: if it comes back up nothing is
// told, and a drop is told once disconnected is read.
constexpr VPNStatus connecting = VPNStatus::connecting;
// Disconnecting brings no notice of its own: in connected, disconnecting, disconnected,
// disconnected the drop is told at the third reading alone.
constexpr VPNStatus disconnecting = VPNStatus::disconnecting;
constexpr VPNStatus disconnected = VPNStatus::disconnected;

// Both identifiers live at namespace scope because the configurations below view them.
const std::string officeID = "6A4E2C1B-1D2F-4A5B-9C8D-7E6F5A4B3C2D";
const std::string homeID = "3F1B8E2A-5C4D-4E6F-8A9B-0C1D2E3F4A5B";

// A configuration views its texts: the reasons are literals, which outlive every state.
Configuration office(VPNStatus status, std::optional<std::string_view> failure = std::nullopt) {
    // A reason can outlast its event. Read with connected and again, unchanged, with disconnected,
    // it belongs to an earlier refusal and the drop is told with an empty body; a reason that
    // first comes with disconnected becomes the body.
    return {officeID, "Office", status, failure};
}
Configuration home(VPNStatus status, std::optional<std::string_view> failure = std::nullopt) {
    return {homeID, "Home Lab", status, failure};
}
// A second configuration that the back end lists under Office's identifier.
Configuration officeTwin(VPNStatus status) {
    // The first one listed under an identifier stands for it. When office, connected, was first
    // and this one, disconnected, is first in the next reading, Office 2 is told as disconnected
    // although office is still up behind it.
    return {officeID, "Office 2", status, std::nullopt};
}

// One state the manager announces, and what it must tell.
struct Step {
    // Matched by identifier, not by place, so a new order alone is no change. One missing from a
    // reading is forgotten: home connected, then gone, then back disconnected tells nothing.
    std::vector<Configuration> read;
    // Switches asked for and not yet carried out. Once an entry has gone, the reading shows how it
    // ended: connecting keeps the matter open, disconnected with a new reason is told as a failed
    // connect. A request replaced by another, as Office on by Home Lab on, ends without a notice.
    std::vector<Asked> asked = {};
    // The order counts: the return of the back end comes before the drops found with it. Left
    // empty, the step must stay silent, which is checked as strictly as a notice.
    std::vector<Notice> told = {};
    // Set while the back end is lost. The empty reading beside it does not mean that the VPNs are
    // gone: what was known before is kept, so a VPN up before the loss and down at the return is
    // told as dropped.
    std::optional<std::string> unreachable = std::nullopt;
    // When false, drops and the back end's loss and return are silent, but a failed switch of the
    // tray's own is still told. States are followed all the same, so a drop passed over in silence
    // is not made up for once the setting is on.
    bool notifiesDrops = true;
};

// An empty told fits a loss that goes on, one present at start-up and one met with the setting
// off. In the last two the return is silent as well, since the loss was never told.
Step lost(std::string why, std::vector<Notice> told = {}, bool notifiesDrops = true) {
    // The reason is written here as the back end words it. The notice raises its first letter and
    // leaves the rest alone, so a closing full stop is neither added nor taken away.
    return {{}, {}, std::move(told), std::move(why), notifiesDrops};
}

struct NoticeCase {
    const char* what;
    std::vector<Step> steps;

    // GoogleTest prints a failing case through this; without it the parameter would show up as raw
    // bytes.
    friend std::ostream& operator<<(std::ostream& os, const NoticeCase& c) { return os << c.what; }
};

class Notices : public ::testing::TestWithParam<NoticeCase> {};

TEST_P(Notices, EachHappeningIsToldOnceAndOnlyWhenItIsNews) {
    // Made anew for each case, so nothing known from one reaches the next. Within a case the first
    // step is the starting point, and no case expects a notice there.
    ConnectionNotices notices(english);
    const auto& steps = GetParam().steps;
    for (std::size_t i = 0; i < steps.size(); ++i) {
        const Step& step = steps[i];
        // The state takes the reason before the requests, the other way round from Step.
        const ConnectionState state{step.read, step.unreachable, step.asked};
        const std::vector<Notice> told = notices.observe(state, step.notifiesDrops);
        // Fatal because the loop below indexes step.told by the count of told: one notice too many
        // would read past its end. It also ends the case, as the later steps build on this one.
        ASSERT_EQ(told.size(), step.told.size()) << "step " << i;
        for (std::size_t n = 0; n < told.size(); ++n) {
            EXPECT_EQ(told[n].summary, step.told[n].summary) << "step " << i;
            EXPECT_EQ(told[n].body, step.told[n].body) << "step " << i;
        }
    }
}

// The body is empty because no new reason came with the drop; cases that have one spell out their
// own notice.
const Notice officeDropped{"Office disconnected", ""};

// Traced for a switch that had to wait: Office is asked on while Home Lab is up, Home Lab goes to
// disconnecting with the request still pending, then the request is gone and Office is
// disconnected with a reason. One notice comes out, the failed connect of Office; Home Lab's fall
// in that same step is left out, as the request caused it. If Home Lab instead stays up until
// Office is connected, the request no longer excuses it, and its later fall is told as a drop.
INSTANTIATE_TEST_SUITE_P(
    Cases, Notices,
    ::testing::Values(
        NoticeCase{"a drop",
                   {{{office(connected), home(disconnected)}},
                    {{office(disconnected), home(disconnected)}, {}, {officeDropped}}}},
        NoticeCase{"a drop through disconnecting, read again and again, is told once",
                   {{{office(connected)}},
                    {{office(disconnecting)}},
                    {{office(disconnected)}, {}, {officeDropped}},
                    {{office(disconnected)}},
                    {{office(disconnected)}}}},
        NoticeCase{"a drop with the reason its reading carries",
                   {{{office(connected)}},
                    {{office(disconnected, "the VPN service stopped")},
                     {},
                     {{"Office disconnected", "The VPN service stopped"}}}}},
        NoticeCase{
            "a drop with a reason left from an earlier refusal says none",
            {{{office(connected, "NetworkManager refused the stop")}},
             {{office(disconnected, "NetworkManager refused the stop")}, {}, {officeDropped}}}},
        NoticeCase{"a connection that comes back up before it is down is no drop",
                   {{{office(connected)}},
                    {{office(connecting)}},
                    {{office(connected)}},
                    {{office(disconnected)}, {}, {officeDropped}}}},
        NoticeCase{"the tray's own switch-off",
                   {{{office(connected)}},
                    {{office(connected)}, {{officeID, false}}},
                    {{office(disconnecting)}},
                    {{office(disconnected)}}}},
        NoticeCase{"the tray's own switch-off, read down before it was decided",
                   {{{office(connected)}},
                    {{office(connected)}, {{officeID, false}}},
                    {{office(disconnected)}, {{officeID, false}}},
                    {{office(disconnected)}}}},
        NoticeCase{"the tray's own switch-on succeeds, and a later drop is told",
                   {{{office(disconnected)}},
                    {{office(disconnected)}, {{officeID, true}}},
                    {{office(connecting)}},
                    {{office(connected)}},
                    {{office(disconnected)}, {}, {officeDropped}}}},
        NoticeCase{"the others the tray's switch-on stops are no drops",
                   {{{office(disconnected), home(connected)}},
                    {{office(disconnected), home(connected)}, {{officeID, true}}},
                    // Waiting for the others to go down.
                    {{office(disconnected), home(disconnecting)}, {{officeID, true}}},
                    {{office(disconnected), home(disconnected)}, {{officeID, true}}},
                    {{office(connecting), home(disconnected)}},
                    {{office(connected), home(disconnected)}}}},
        NoticeCase{"a switch-on of one already up stops the others, and they are no drops",
                   {{{office(connected), home(connected)}},
                    {{office(connected), home(connected)}, {{officeID, true}}},
                    {{office(connected), home(disconnecting)}},
                    {{office(connected), home(disconnected)}}}},
        NoticeCase{
            "one that ignored the stop for the tray's switch-on drops later, told",
            {{{office(disconnected), home(connected)}},
             {{office(disconnected), home(connected)}, {{officeID, true}}},
             {{office(connecting), home(connected)}},
             {{office(connected), home(connected)}},
             {{office(connected), home(disconnected)}, {}, {{"Home Lab disconnected", ""}}}}},
        NoticeCase{"a refused switch-on, with its reason as a sentence",
                   {{{office(disconnected)}},
                    {{office(disconnected)}, {{officeID, true}}},
                    {{office(disconnected, "the system refused to start the connection")},
                     {},
                     {{"Couldn’t connect Office", "The system refused to start the connection"}}},
                    {{office(disconnected, "the system refused to start the connection")}}}},
        NoticeCase{"a switch-on that the back end took and that failed",
                   {{{office(disconnected)}},
                    {{office(disconnected)}, {{officeID, true}}},
                    {{office(connecting)}},
                    {{office(connecting)}},
                    {{office(disconnected, "The VPN server refused the login.")},
                     {},
                     {{"Couldn’t connect Office", "The VPN server refused the login."}}}}},
        NoticeCase{
            "a switch-on that waited for the others and was refused",
            {{{office(disconnected), home(connected)}},
             {{office(disconnected), home(connected)}, {{officeID, true}}},
             {{office(disconnected), home(disconnecting)}, {{officeID, true}}},
             {{office(disconnected, "another process holds the switch lock"), home(disconnected)},
              {},
              {{"Couldn’t connect Office", "Another process holds the switch lock"}}}}},
        NoticeCase{"a switch-on a later one called off says nothing of the old failure",
                   {{{office(disconnected, "the login was refused"), home(disconnected)}},
                    {{office(disconnected, "the login was refused"), home(disconnected)},
                     {{officeID, true}}},
                    {{office(disconnected, "the login was refused"), home(disconnected)},
                     {{homeID, true}}},
                    {{office(disconnected, "the login was refused"), home(connecting)}},
                    {{office(disconnected, "the login was refused"), home(connected)}}}},
        NoticeCase{"a switch-on called off by a switch-off of the same one",
                   {{{office(disconnected)}},
                    {{office(disconnected)}, {{officeID, true}}},
                    {{office(disconnected)}, {{officeID, false}}},
                    {{office(disconnected)}}}},
        NoticeCase{"a refused switch-off",
                   {{{office(connected)}},
                    {{office(connected)}, {{officeID, false}}},
                    {{office(connected, "NetworkManager refused the stop")},
                     {},
                     {{"Couldn’t disconnect Office", "NetworkManager refused the stop"}}},
                    {{office(connected, "NetworkManager refused the stop")}}}},
        NoticeCase{"the back end lost, lost still, then back",
                   {{{office(connected)}},
                    lost("NetworkManager is not running",
                         {{"VPNs unavailable", "NetworkManager is not running"}}),
                    lost("NetworkManager has not answered yet"),
                    {{office(connected)}, {}, {{"VPNs available again", ""}}},
                    {{office(connected)}}}},
        NoticeCase{"a VPN found down when the back end is back has dropped",
                   {{{office(connected)}},
                    lost("the system bus connection broke",
                         {{"VPNs unavailable", "The system bus connection broke"}}),
                    {{office(disconnected)}, {}, {{"VPNs available again", ""}, officeDropped}}}},
        NoticeCase{"a switch asked while the back end is lost is told by the loss alone",
                   {{{office(disconnected)}},
                    {{office(disconnected)}, {{officeID, true}}},
                    lost("NetworkManager is not running",
                         {{"VPNs unavailable", "NetworkManager is not running"}}),
                    {{office(disconnected, "NetworkManager is not running")},
                     {},
                     {{"VPNs available again", ""}}}}},
        NoticeCase{"nothing at start-up, where a VPN is down already or failed",
                   {{{office(disconnected, "the login was refused"), home(connected)}},
                    {{office(disconnected, "the login was refused"), home(connected)}}}},
        NoticeCase{"a back end lost at start-up is not told, nor its return",
                   {lost("NetworkManager is not running"),
                    lost("NetworkManager is not running"),
                    {{office(connected)}},
                    {{office(disconnected)}, {}, {officeDropped}}}},
        NoticeCase{"configurations that come and go are no drops",
                   {{{office(disconnected)}},
                    {{office(disconnected), home(connected)}},
                    {{office(disconnected)}},
                    {{office(disconnected), home(disconnected)}}}},
        NoticeCase{
            "a drop read in a new order is told for the one that dropped",
            {{{office(connected), home(connected)}},
             {{home(connected), office(disconnected)}, {}, {officeDropped}},
             {{office(disconnected), home(disconnected)}, {}, {{"Home Lab disconnected", ""}}}}},
        NoticeCase{"one listed in front of the others keeps what was known of them",
                   {{{office(connected)}},
                    {{home(connected), office(connected)}},
                    {{home(connected), office(disconnected)}, {}, {officeDropped}},
                    // Gone from the front: the one behind it moves up.
                    {{office(connected)}},
                    {{office(disconnected)}, {}, {officeDropped}}}},
        NoticeCase{"one gone and another in its place: neither dropped",
                   {{{office(connected)}},
                    {{home(disconnected)}},
                    {{office(disconnected)}},
                    {{home(connected)}},
                    {{office(disconnected)}}}},
        NoticeCase{
            "one gone from the front and back later: read as new",
            {{{home(connected), office(disconnected)}},
             {{office(disconnected)}},
             {{home(disconnected), office(disconnected)}},
             {{home(connected), office(disconnected)}},
             {{home(disconnected), office(disconnected)}, {}, {{"Home Lab disconnected", ""}}}}},
        NoticeCase{"the first listed under an identifier stands for it, read again alike",
                   {{{office(connected), officeTwin(disconnected)}},
                    {{office(connected), officeTwin(disconnected)}},
                    {{office(connected), officeTwin(disconnected), home(disconnected)}},
                    {{office(disconnected), officeTwin(connected), home(disconnected)},
                     {},
                     {officeDropped}}}},
        NoticeCase{"the first listed under an identifier stands for it in a new order",
                   {{{office(connected), home(disconnected), officeTwin(disconnected)}},
                    {{officeTwin(disconnected), home(disconnected), office(connected)},
                     {},
                     {{"Office 2 disconnected", ""}}},
                    {{home(disconnected), office(connected), officeTwin(disconnected)}},
                    {{home(disconnected), officeTwin(disconnected)},
                     {},
                     {{"Office 2 disconnected", ""}}}}},
        NoticeCase{"the tray's own switch-off read in a new order is no drop",
                   {{{office(connected), home(disconnected)}},
                    {{office(connected), home(disconnected)}, {{officeID, false}}},
                    {{home(disconnected), office(disconnected)}},
                    {{office(connected), home(disconnected)}},
                    {{home(disconnected), office(disconnected)}, {}, {officeDropped}}}},
        NoticeCase{
            "the back end back with the configurations in a new order",
            {{{office(connected), home(connected)}},
             lost("NetworkManager is not running",
                  {{"VPNs unavailable", "NetworkManager is not running"}}),
             {{home(connected), office(disconnected)},
              {},
              {{"VPNs available again", ""}, officeDropped}},
             {{home(disconnected), office(disconnected)}, {}, {{"Home Lab disconnected", ""}}}}},
        NoticeCase{"with the setting off drops and the back end are not told",
                   {{{office(connected)}, {}, {}, std::nullopt, false},
                    {{office(disconnected)}, {}, {}, std::nullopt, false},
                    // What happened while it was off is not told once it is on.
                    {{office(disconnected)}},
                    {{office(connected)}},
                    lost("NetworkManager is not running", {}, false),
                    // Switched on while lost: the loss was not told, nor is the return.
                    {{office(connected)}}}},
        NoticeCase{"with the setting off the tray's own switches are still answered",
                   {{{office(disconnected)}, {}, {}, std::nullopt, false},
                    {{office(disconnected)}, {{officeID, true}}, {}, std::nullopt, false},
                    {{office(disconnected, "the system refused to start the connection")},
                     {},
                     {{"Couldn’t connect Office", "The system refused to start the connection"}},
                     std::nullopt,
                     false}}}),
    NamedByWhat());

// The manager's own state: its services, its reason, and the switches it has not carried out,
// the waiting switch-on before those that wait for the lock.
TEST(ConnectionState, HoldsTheManagersServicesAndTheSwitchesItWasAskedFor) {
    testing::FakePlatform platform;
    // Home Lab is listed first and so becomes services[0], Office services[1]; the requests below
    // go by these places.
    platform.tool.listOutput = testing::listLine("Connected", homeID, "Home Lab") +
                               testing::listLine("Disconnected", officeID, "Office");
    VPNManager manager(platform.services(), platform.monitor());
    // The state is taken right after this with no event in between, so the list must have been
    // read by the time it returns.
    manager.startMonitoring();
    ConnectionState state = connectionState(manager);
    // Fatal, since the next lines index into the configurations.
    ASSERT_EQ(state.configurations.size(), 2u);
    EXPECT_EQ(state.configurations[0].id, homeID);
    EXPECT_EQ(state.configurations[0].name, "Home Lab");
    EXPECT_EQ(state.configurations[0].status, connected);
    EXPECT_TRUE(state.asked.empty());

    manager.setActive(manager.services[1], true);
    // The grant has to fall between the two requests. It lets Office's switch-on past the lock to
    // its wait for Home Lab, while the switch-off asked afterwards is left waiting for the lock,
    // so both kinds of pending switch exist at once.
    ASSERT_TRUE(platform.trayLock.grant());
    // Office waits for Home Lab to go down; then Home Lab is asked off.
    manager.setActive(manager.services[0], false);
    state = connectionState(manager);
    // Office's request must still be listed although its lock was granted: if it were gone while
    // Office is still disconnected, ConnectionNotices would take the switch-on as ended.
    ASSERT_EQ(state.asked.size(), 2u);
    EXPECT_EQ(state.asked[0].id, officeID);
    EXPECT_TRUE(state.asked[0].on);
    EXPECT_EQ(state.asked[1].id, homeID);
    EXPECT_FALSE(state.asked[1].on);
}

}  // namespace
}  // namespace keelbar
