/*
 * Checks how the environment variables and the toolkit's platform choice become a list of places
 * to look for a display server, and what the user is told when none answers. A table drives
 * displayPlan and compares its result with the expected endpoints and the flag for needing no
 * server. The plan is then fed to Usage::noDisplayText, whose reason is cut out and compared word
 * for word. The last test covers reading the platform name from the command line.
 */
#include "main/DisplayPlan.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>

#include "main/Usage.h"
#include "tests/support/CaseNames.h"

namespace keelbar {
namespace {

using Kind = DisplayEndpoint::Kind;

// The environment is filled by position: the toolkit's platform list, the X display, the Wayland
// display, an already connected Wayland socket, and the runtime folder. Members left out at the
// end keep their defaults, so {nullptr, ":0"} sets the X display alone.
struct PlanCase {
    const char* what;
    DisplayEnvironment environment;
    bool needsNoServer;
    std::vector<DisplayEndpoint> endpoints;

    // GoogleTest finds this friend by argument-dependent lookup and prints the case's words on a
    // failure, instead of the raw bytes of the struct.
    friend std::ostream& operator<<(std::ostream& os, const PlanCase& c) { return os << c.what; }
};

class DisplayPlans : public ::testing::TestWithParam<PlanCase> {};

TEST_P(DisplayPlans, NameWhereTheServersListen) {
    const DisplayPlan plan = displayPlan(GetParam().environment);
    EXPECT_EQ(plan.needsNoServer, GetParam().needsNoServer);
    // Vector equality also compares the order, so a plan listing the right endpoints in another
    // sequence fails.
    EXPECT_EQ(plan.endpoints, GetParam().endpoints);
}

// What ":0" stands for. The TCP port is 6000 plus the display number, and socket entries carry
// port 0. The screen does not matter: ":0.1" expects this same list.
const std::vector<DisplayEndpoint> localX0{{Kind::abstractSocket, "/tmp/.X11-unix/X0", 0},
                                           {Kind::unixSocket, "/tmp/.X11-unix/X0", 0},
                                           {Kind::tcp, "localhost", 6000}};

// A host name leaves only TCP, so "localhost:10.0" gives port 6010, while "unix:3" leaves only the
// sockets of X3. A path ending in ":0" is ambiguous and yields both readings, without the suffix
// first. Malformed values give no endpoints, yet the flag stays false. A relative Wayland name
// needs the runtime folder, an absolute one does not. One platform needing no server is enough to
// empty the list, even beside xcb with ":0" set.
INSTANTIATE_TEST_SUITE_P(
    Environments, DisplayPlans,
    ::testing::Values(
        PlanCase{"nothing set", {}, false, {}},
        PlanCase{"empty values count as unset", {"", "", "", "", ""}, false, {}},
        PlanCase{"local X display", {nullptr, ":0"}, false, localX0},
        PlanCase{"local X display with a screen", {nullptr, ":0.1"}, false, localX0},
        PlanCase{"X over the unix host name only",
                 {nullptr, "unix:3"},
                 false,
                 {{Kind::abstractSocket, "/tmp/.X11-unix/X3", 0},
                  {Kind::unixSocket, "/tmp/.X11-unix/X3", 0}}},
        PlanCase{"forwarded X display",
                 {nullptr, "localhost:10.0"},
                 false,
                 {{Kind::tcp, "localhost", 6010}}},
        PlanCase{
            "remote X display over IPv6", {nullptr, "[::1]:2"}, false, {{Kind::tcp, "::1", 6002}}},
        PlanCase{
            "X over TCP by protocol", {nullptr, "tcp/:1"}, false, {{Kind::tcp, "localhost", 6001}}},
        PlanCase{
            "X socket given by its path",
            {nullptr, "/run/x/socket:0"},
            false,
            {{Kind::unixSocket, "/run/x/socket", 0}, {Kind::unixSocket, "/run/x/socket:0", 0}}},
        PlanCase{"malformed X display", {nullptr, "nonsense"}, false, {}},
        PlanCase{"X display with a bad number", {nullptr, ":zero"}, false, {}},
        PlanCase{"Wayland beside X",
                 {nullptr, ":0", "wayland-1", nullptr, "/run/user/1000"},
                 false,
                 {localX0[0],
                  localX0[1],
                  localX0[2],
                  {Kind::unixSocket, "/run/user/1000/wayland-1", 0, DisplayServer::wayland}}},
        PlanCase{"Wayland by an absolute path",
                 {nullptr, nullptr, "/tmp/w/wl", nullptr, nullptr},
                 false,
                 {{Kind::unixSocket, "/tmp/w/wl", 0, DisplayServer::wayland}}},
        PlanCase{"Wayland without a runtime folder", {nullptr, nullptr, "wayland-0"}, false, {}},
        PlanCase{"Wayland given a connected socket",
                 {nullptr, nullptr, "wayland-0", "5", nullptr},
                 true,
                 {}},
        PlanCase{"the toolkit asked for X only",
                 {"xcb", ":0", "wayland-0", nullptr, "/run/user/1000"},
                 false,
                 localX0},
        PlanCase{"the toolkit asked for Wayland, named by nothing",
                 {"wayland", ":0", nullptr, nullptr, "/run/user/1000"},
                 false,
                 {{Kind::unixSocket, "/run/user/1000/wayland-0", 0, DisplayServer::wayland}}},
        PlanCase{"a list of platforms with options",
                 {"wayland-egl;xcb:nograb", ":0", "wl", nullptr, "/r"},
                 false,
                 {localX0[0],
                  localX0[1],
                  localX0[2],
                  {Kind::unixSocket, "/r/wl", 0, DisplayServer::wayland}}},
        PlanCase{"offscreen needs no server", {"offscreen", nullptr}, true, {}},
        PlanCase{"a fallback that needs no server", {"xcb;offscreen", ":0"}, true, {}}),
    keelbar::testing::NamedByWhat());

TEST(NoDisplayText, NamesWhatWasLookedFor) {
    // Checks what holds for every reason, then returns the reason alone, so the expectations below
    // need not repeat the whole message.
    const auto why = [](const DisplayEnvironment& environment) {
        const std::string text = Usage::noDisplayText(displayPlan(environment), Untranslated());
        EXPECT_EQ(text.back(), '\n');
        EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 1) << text;
        EXPECT_NE(text.find("--list, --connect, --disconnect and --toggle work without one"),
                  std::string::npos);
        // The 6 is the length of ", but ". With that mark at 20 and the semicolon at 60, this
        // takes 34 characters from 26 on. The message must therefore have no semicolon before its
        // reason.
        return text.substr(text.find(", but ") + 6, text.find(';') - text.find(", but ") - 6);
    };
    EXPECT_EQ(why({}), "neither DISPLAY nor WAYLAND_DISPLAY is set");
    EXPECT_EQ(why({nullptr, ":7"}), "nothing answers at DISPLAY=\":7\"");
    EXPECT_EQ(why({nullptr, ":7", "wl", nullptr, "/r"}),
              "nothing answers at DISPLAY=\":7\", and nothing answers at WAYLAND_DISPLAY=\"wl\"");
    // With a platform named, only the variable that platform uses is mentioned; the empty
    // environment above names both.
    EXPECT_EQ(why({"xcb"}), "DISPLAY is not set");
    EXPECT_EQ(why({"wayland"}), "nothing answers at wayland-0");
}

TEST(PlatformOption, IsTheWordAfterPlatform) {
    // The counts passed below leave out the closing null, as argc does for a real argv.
    const char* withOption[] = {"keelbar", "-platform", "offscreen", nullptr};
    const char* dangling[] = {"keelbar", "-platform", nullptr};
    const char* without[] = {"keelbar", "--list", nullptr};
    EXPECT_STREQ(platformOption(3, const_cast<char**>(withOption)), "offscreen");
    // The option is the last word here, so there is no value to return and the result is null, the
    // same as when the option is absent.
    EXPECT_EQ(platformOption(2, const_cast<char**>(dangling)), nullptr);
    EXPECT_EQ(platformOption(2, const_cast<char**>(without)), nullptr);
}

}  // namespace
}  // namespace keelbar
