/*
 * Checks the decision taken once the planned endpoints have been tried: start as planned, use X11
 * in place of Wayland, or stop for want of a display or of the Wayland plugin. Each case builds a
 * real plan with displayPlan and passes it to displayStart with the answers and whether the plugin
 * is there. The two messages about a missing plugin are checked at the end.
 */
#include "main/DisplayStart.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>

#include "main/Usage.h"
#include "tests/support/CaseNames.h"

namespace keelbar {
namespace {

using Start = DisplayStart;

// The answers are given as X first, then Wayland: {false, true} means only Wayland answered, and
// {} means neither did.
struct StartCase {
    const char* what;
    DisplayEnvironment environment;
    DisplayAnswers answers;
    bool waylandPlugin;
    DisplayStart start;

    friend std::ostream& operator<<(std::ostream& os, const StartCase& c) { return os << c.what; }
};

class DisplayStarts : public ::testing::TestWithParam<StartCase> {};

TEST_P(DisplayStarts, FollowWhatAnswersAndWhatTheToolkitCanSpeak) {
    EXPECT_EQ(displayStart(displayPlan(GetParam().environment), GetParam().answers,
                           GetParam().waylandPlugin),
              GetParam().start);
}

// With this runtime folder the relative name "wl" becomes the socket path /run/user/1000/wl.
constexpr const char* rt = "/run/user/1000";

// Falling back to X11 takes four things: Wayland answers, its plugin is missing, X answers too,
// and no platform was named. Naming "wayland" alone rules the fallback out, while "wayland;xcb"
// stays as planned because the toolkit goes through the list itself. Silence is judged before the
// plugin, so a silent Wayland is noDisplay even without one. "wayland;offscreen" starts with no
// answers at all, since offscreen needs no server.
INSTANTIATE_TEST_SUITE_P(
    Hosts, DisplayStarts,
    ::testing::Values(
        StartCase{"X11 answering", {nullptr, ":0"}, {true, false}, false, Start::asPlanned},
        StartCase{
            "nothing answering", {nullptr, ":0", "wl", nullptr, rt}, {}, true, Start::noDisplay},
        StartCase{"Wayland with its plugin",
                  {nullptr, nullptr, "wl", nullptr, rt},
                  {false, true},
                  true,
                  Start::asPlanned},
        StartCase{"Wayland without its plugin, XWayland answering",
                  {nullptr, ":0", "wl", nullptr, rt},
                  {true, true},
                  false,
                  Start::x11Instead},
        StartCase{"Wayland without its plugin, no X display",
                  {nullptr, nullptr, "wl", nullptr, rt},
                  {false, true},
                  false,
                  Start::noWaylandPlugin},
        StartCase{"Wayland without its plugin, DISPLAY set but silent",
                  {nullptr, ":0", "wl", nullptr, rt},
                  {false, true},
                  false,
                  Start::noWaylandPlugin},
        StartCase{"a silent Wayland is no display, plugin or not",
                  {nullptr, nullptr, "wl", nullptr, rt},
                  {},
                  false,
                  Start::noDisplay},
        StartCase{"a handed-over Wayland socket without the plugin",
                  {nullptr, nullptr, "wl", "5", rt},
                  {false, true},
                  false,
                  Start::noWaylandPlugin},
        StartCase{"Wayland named alone is kept although X answers",
                  {"wayland", ":0", "wl", nullptr, rt},
                  {true, true},
                  false,
                  Start::noWaylandPlugin},
        StartCase{"a named list moves on to X by itself",
                  {"wayland;xcb", ":0", "wl", nullptr, rt},
                  {true, true},
                  false,
                  Start::asPlanned},
        StartCase{"a named list falls back to a platform without a server",
                  {"wayland;offscreen", nullptr, "wl", nullptr, rt},
                  {},
                  false,
                  Start::asPlanned},
        StartCase{"X named on a Wayland desktop needs no Wayland plugin",
                  {"xcb", ":0", "wl", nullptr, rt},
                  {true, true},
                  false,
                  Start::asPlanned}),
    keelbar::testing::NamedByWhat());

TEST(WaylandPluginTexts, NameThePackageOnOneLine) {
    for (const std::string& text :
         {Usage::noWaylandPluginText(Untranslated()), Usage::x11InsteadText(Untranslated())}) {
        // Together with the check of the last character, a count of one means that the only line
        // break is the one that ends the text.
        EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 1) << text;
        EXPECT_EQ(text.back(), '\n');
        EXPECT_NE(text.find("install qt6-wayland"), std::string::npos) << text;
    }
    // Only the message for a start that cannot go ahead has to point to --list; the X11 one is not
    // held to it.
    EXPECT_NE(Usage::noWaylandPluginText(Untranslated()).find("--list"), std::string::npos);
}

}  // namespace
}  // namespace keelbar
