#include "CLI.h"

#include <gtest/gtest.h>

#include <sstream>

#include "FakePlatform.h"

namespace keelbar {
namespace {

using testing::FakePlatform;
using testing::listLine;

const std::string idA = "AAAAAAAA-1D2F-4A5B-9C8D-7E6F5A4B3C2D";
const std::string idB = "BBBBBBBB-1D2F-4A5B-9C8D-7E6F5A4B3C2D";

class CLITest : public ::testing::Test {
  protected:
    void list(const std::string& a, const std::string& b) {
        platform.tool.listOutput = listLine(a, idA, "Office VPN") + listLine(b, idB, "Home");
    }
    int run(const std::string& command, const std::vector<std::string>& arguments = {}) {
        return CLI::run(command, arguments, platform.services(), out, err);
    }

    FakePlatform platform;
    std::ostringstream out;
    std::ostringstream err;
};

TEST(CLICommands, MatchExactly) {
    for (const char* word : {"--list", "--connect", "--disconnect", "--toggle"}) {
        EXPECT_TRUE(CLI::isCommand(word)) << word;
    }
    for (const char* word : {"--LIST", "list", "-list", "--list ", "", "--eject-disk-image"}) {
        EXPECT_FALSE(CLI::isCommand(word)) << word;
    }
}

TEST_F(CLITest, ListPrintsTabSeparatedLinesAndIgnoresFurtherWords) {
    platform.uptime.seconds = 1003.0;
    platform.tool.statusOutput[idA] = testing::connectedStatus("10.8.0.2", 1000);
    list("Connected", "Disconnected");
    EXPECT_EQ(run("--list", {"whatever", "--connect"}), 0);
    EXPECT_EQ(out.str(), "Office VPN\tConnected · 0:03\t10.8.0.2\nHome\tNot connected\n");
    EXPECT_EQ(err.str(), "");
}

TEST_F(CLITest, ListWithNoConfigurationsPrintsNothing) {
    EXPECT_EQ(run("--list"), 0);
    EXPECT_EQ(out.str(), "");
}

TEST_F(CLITest, NoMatchNamesEveryConfiguration) {
    list("Disconnected", "Disconnected");
    EXPECT_EQ(run("--connect", {"o"}), 2);  // both names contain it
    EXPECT_EQ(out.str(), "");
    EXPECT_EQ(err.str(), "No single VPN matches \"o\". Available: \"Office VPN\", \"Home\"\n");
    EXPECT_TRUE(platform.starter.started.empty());
}

TEST_F(CLITest, NoConfigurationsLeaveTheNameListEmpty) {
    EXPECT_EQ(run("--toggle"), 2);
    EXPECT_EQ(err.str(), "No single VPN matches \"\". Available: \n");
}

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
    platform.clock.onSleep = [&] {
        if (++refreshes == 3) list("Connected", "Disconnected");
    };
    EXPECT_EQ(run("--connect", {"Office"}), 0);
    EXPECT_EQ(platform.starter.started, std::vector<std::string>{idA});
    EXPECT_EQ(platform.clock.slept, (std::vector<double>{0.5, 0.5, 0.5}));
    EXPECT_EQ(out.str(), "Office VPN\tConnected · 0:00\nHome\tNot connected\n");
}

TEST_F(CLITest, ConnectSwitchesOverFromTheOther) {
    list("Disconnected", "Connected");
    platform.clock.onSleep = [&] {
        if (!platform.tool.callsOf("stop").empty()) list("Disconnected", "Disconnected");
        if (!platform.starter.started.empty()) list("Connected", "Disconnected");
    };
    EXPECT_EQ(run("--connect", {"Office"}), 0);
    EXPECT_EQ(platform.tool.callsOf("stop"),
              (std::vector<std::vector<std::string>>{{"--nc", "stop", idB}}));
    EXPECT_EQ(platform.starter.started, std::vector<std::string>{idA});
}

TEST_F(CLITest, ARefusedStartEndsAtOnceWithStatusOne) {
    list("Disconnected", "Disconnected");
    platform.starter.accepts = false;
    EXPECT_EQ(run("--connect", {"Office"}), 1);
    EXPECT_TRUE(platform.clock.slept.empty());
    EXPECT_EQ(out.str(), "Office VPN\tCouldn’t connect\nHome\tNot connected\n");
}

TEST_F(CLITest, AFailureReadAfterThreeSecondsEndsTheWait) {
    list("Disconnected", "Disconnected");
    EXPECT_EQ(run("--connect", {"Office"}), 1);
    EXPECT_EQ(platform.clock.slept.size(), 6u);  // 3.0 s of 0.5 s sleeps, then the failure shows
}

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

TEST_F(CLITest, DisconnectOfADisconnectedServiceSwitchesNothing) {
    list("Disconnected", "Disconnected");
    EXPECT_EQ(run("--disconnect", {"Home"}), 0);
    EXPECT_TRUE(platform.tool.callsOf("stop").empty());
}

struct ToggleCase {
    std::string status;
    bool startsOffice;
    bool stopsOffice;

    friend std::ostream& operator<<(std::ostream& os, const ToggleCase& c) {
        return os << c.status;
    }
};

class Toggle : public CLITest, public ::testing::WithParamInterface<ToggleCase> {};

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

TEST_F(CLITest, UnknownCommandsCountAsDisconnect) {
    list("Connected", "Disconnected");
    platform.clock.onSleep = [&] { list("Disconnected", "Disconnected"); };
    EXPECT_EQ(run("--whatever", {"Office"}), 0);
    EXPECT_EQ(platform.tool.callsOf("stop").size(), 1u);
}

TEST_F(CLITest, AConfigurationThatVanishesKeepsItsLastStateUntilTheDeadline) {
    list("Disconnected", "Disconnected");
    platform.clock.onSleep = [&] {
        platform.tool.listOutput = listLine("Disconnected", idB, "Home");
    };
    EXPECT_EQ(run("--connect", {"Office"}), 1);
    EXPECT_EQ(platform.clock.slept.size(), 120u);
    EXPECT_EQ(out.str(), "Home\tNot connected\n");
}

}  // namespace
}  // namespace keelbar
