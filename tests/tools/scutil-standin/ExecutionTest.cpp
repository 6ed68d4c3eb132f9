/*
 * Runs commands through Execution::execute() on a state held in memory, with a clock the tests set
 * by hand. The fixture keeps state and time between calls, so a test starts a transition, moves
 * `now` and looks again without waiting. Outcomes are checked by exit code, output, error text and
 * the `changed` flag. The layout tests also match the output against the shared patterns, to show
 * that it can be read back.
 */
#include "tools/scutil-standin/Execution.h"

#include <gtest/gtest.h>

#include <sstream>

#include "tests/tools/scutil-standin/ToolPatterns.h"

namespace keelbar::standin {
namespace {

using Kind = Command::Kind;

// This and the next are the identifiers of the first two demo configurations, in list order.
const std::string office = "6A4E2C1B-1D2F-4A5B-9C8D-7E6F5A4B3C2D";
const std::string homeLab = "3F1B8E2A-5C4D-4E6F-8A9B-0C1D2E3F4A5B";
// The fixture's identifier source returns this value on each call, so a second add without an
// identifier of its own collides with the first.
const std::string added = "0D0D0D0D-0000-4000-8000-000000000001";

// Splits at newlines and drops them; a newline at the end of the text adds no empty last element.
std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> result;
    std::istringstream stream(text);
    for (std::string line; std::getline(stream, line);) result.push_back(line);
    return result;
}

// The demo state at uptime second 100, with the default delay of 1.5 s.
class StandinCommands : public ::testing::Test {
  protected:
    Execution::Outcome run(Kind kind, const std::string& target = {}) {
        Command command;
        command.kind = kind;
        command.target = target;
        return run(command);
    }

    Execution::Outcome run(const Command& command) {
        // The state is passed on from call to call, so a command sees what earlier ones in the
        // same test changed.
        return Execution::execute(command, state, now, [] { return added; });
    }

    std::string statusWordOf(const std::string& id) {
        // Empty output makes at(0) throw, which fails the test instead of giving a wrong word.
        return lines(run(Kind::status, id).out).at(0);
    }

    Execution::Outcome setBehaviour(const std::string& target, Behaviour behaviour) {
        Command command;
        command.kind = Kind::setBehaviour;
        command.target = target;
        command.behaviour = behaviour;
        return run(command);
    }

    // Leaves the identifier unset, so the new configuration takes the one from the fixture's
    // source.
    Execution::Outcome add(const std::string& name) {
        Command command;
        command.kind = Kind::add;
        command.name = name;
        return run(command);
    }

    StandinState state = StandinState::demo();
    // Seconds, like the delay. A start at 100 with the default delay ends at 101.5.
    double now = 100;
};

TEST_F(StandinCommands, ListsInTheToolsLayout) {
    run(Kind::start, office);
    // Past the end of the transition at 101.5, so Office must be listed as connected.
    now = 102;
    const auto listed = lines(run(Kind::list).out);
    ASSERT_EQ(listed.size(), 4u);
    // The identifiers line up: "(Connected)" is followed by six spaces and "(Disconnected)" by
    // three, so both begin after 19 characters.
    EXPECT_EQ(listed[0], "Available network connection services in the current set (*=enabled):");
    EXPECT_EQ(listed[1],
              "* (Connected)      6A4E2C1B-1D2F-4A5B-9C8D-7E6F5A4B3C2D VPN (com.example.vpn) "
              "\"Office\"                   [VPN:com.example.vpn]");
    EXPECT_EQ(listed[2],
              "* (Disconnected)   3F1B8E2A-5C4D-4E6F-8A9B-0C1D2E3F4A5B VPN (com.example.vpn) "
              "\"Home Lab\"                 [VPN:com.example.vpn]");
}

TEST_F(StandinCommands, ListsNamesThatTheProgramReadsBackExactly) {
    // Names that could mislead a reader looking for the closing quote or the bracketed type, along
    // with an empty one, one with a tab and one longer than the padded column.
    const std::vector<std::string> names = {
        "He said \"hi\" \"",
        "[VPN:fake] ] [",
        "tab\there",
        "Ünïcödé ✓ 日本語 and a rather long name",
        "",
        "back\\slash",
        "  spaced  ",
    };
    state.configurations.clear();
    for (const auto& name : names) {
        // The current size supplies the last digit of the identifier, so the seven entries end in
        // 0 to 6. More than ten names would give it a digit too many.
        state.configurations.push_back(
            {"00000000-0000-4000-8000-00000000000" + std::to_string(state.configurations.size()),
             name, "10.1.1.2"});
    }
    const auto listed = lines(run(Kind::list).out);
    ASSERT_EQ(listed.size(), names.size() + 1);
    for (std::size_t i = 0; i < names.size(); ++i) {
        std::smatch match;
        // The name must come back byte for byte as the third group; the header line accounts for
        // the offset of one.
        ASSERT_TRUE(std::regex_match(listed[i + 1], match, test::listLine)) << listed[i + 1];
        EXPECT_EQ(match[1], "Disconnected");
        EXPECT_EQ(match[2], state.configurations[i].id);
        EXPECT_EQ(match[3], names[i]);
    }
}

TEST_F(StandinCommands, ReportsAConnectedConfigurationInFull) {
    run(Kind::start, homeLab);
    // Long after the connection came up, to show that ConnectTime is a fixed moment and not a
    // duration: 100 + 1.5 is 101.5, printed as 101.
    now = 5000;
    const auto outcome = run(Kind::status, homeLab);
    EXPECT_EQ(outcome.exitCode, 0);
    EXPECT_EQ(outcome.out,
              "Connected\n"
              "Extended Status <dictionary> {\n"
              "  IPv4 : <dictionary> {\n"
              "    Addresses : <array> {\n"
              "      0 : 10.9.0.2\n"
              "    }\n"
              "    DestAddresses : <array> {\n"
              "      0 : 10.9.0.1\n"
              "    }\n"
              "    InterfaceName : utun5\n"
              "    Router : 10.9.0.1\n"
              "  }\n"
              "  Status : 2\n"
              "  VPN : <dictionary> {\n"
              "    ConnectTime : 101\n"
              "    Status : 2\n"
              "  }\n"
              "}\n");
    // The same text must also yield its values to the search patterns, which pick out the address
    // and the connect time.
    std::smatch match;
    ASSERT_TRUE(std::regex_search(outcome.out, match, test::address));
    EXPECT_EQ(match[1], "10.9.0.2");
    ASSERT_TRUE(std::regex_search(outcome.out, match, test::connectTime));
    EXPECT_EQ(match[1], "101");
}

// Walks one configuration through both transitions, with an interruption and repeated commands. A
// step runs its command and then asks for the status at the same moment, so it sees the state
// right after the command.
TEST_F(StandinCommands, StartsAndStopsThroughTimedPhases) {
    struct Step {
        double at;
        Kind command;
        const char* status;
        int code;
    };
    // The start at 100 is unfinished at 101.4 and done at exactly 101.5, so the end of a delay
    // belongs to the new state. The stop at 200 would run until 201.5, but the start at 201
    // replaces it and is done at 202.5. Starting when connected and stopping when disconnected
    // succeed and change nothing.
    const Step steps[] = {
        {100, Kind::start, "Connecting", 1},      {101.4, Kind::status, "Connecting", 1},
        {101.5, Kind::status, "Connected", 2},    {101.6, Kind::start, "Connected", 2},
        {200, Kind::stop, "Disconnecting", 3},    {201, Kind::start, "Connecting", 1},
        {203, Kind::status, "Connected", 2},      {204, Kind::stop, "Disconnecting", 3},
        {205.5, Kind::status, "Disconnected", 0}, {206, Kind::stop, "Disconnected", 0},
    };
    for (const auto& step : steps) {
        now = step.at;
        const auto outcome = run(step.command, office);
        EXPECT_EQ(outcome.exitCode, 0) << step.at;
        const auto status = run(Kind::status, office).out;
        EXPECT_EQ(lines(status).at(0), step.status) << step.at;
        // The newline keeps the number from matching as the beginning of a longer one.
        EXPECT_NE(status.find("  Status : " + std::to_string(step.code) + "\n"), std::string::npos)
            << step.at;
    }
}

// The order matters: the stop meets a configuration that is already down, and the second start
// meets one that is already connecting, so neither reports a change.
TEST_F(StandinCommands, OnlyRealChangesAreWrittenBack) {
    EXPECT_FALSE(run(Kind::list).changed);
    EXPECT_FALSE(run(Kind::status, office).changed);
    EXPECT_FALSE(run(Kind::stop, office).changed);
    EXPECT_TRUE(run(Kind::start, office).changed);
    EXPECT_FALSE(run(Kind::start, office).changed);
}

TEST_F(StandinCommands, RefusedAndInvalidStartsFailAtOnce) {
    setBehaviour("Office", Behaviour::refuse);
    setBehaviour("Home Lab", Behaviour::invalid);
    // Both starts fail without entering a transition, so the clock need not move. Afterwards the
    // refusing configuration still reads as disconnected, while the invalid one shows its own
    // status word.
    for (const auto& id : {office, homeLab}) {
        const auto outcome = run(Kind::start, id);
        EXPECT_EQ(outcome.exitCode, Execution::failed);
        EXPECT_FALSE(outcome.err.empty());
        EXPECT_FALSE(outcome.changed);
    }
    EXPECT_EQ(statusWordOf(office), "Disconnected");
    EXPECT_EQ(statusWordOf(homeLab), "Invalid");
    // Home Lab is the second configuration and so stands at index 2, after the header.
    EXPECT_NE(lines(run(Kind::list).out).at(2).find("* (Invalid) "), std::string::npos);
}

TEST_F(StandinCommands, AFailingStartIsAcceptedAndGivesUpAfterTheDelay) {
    setBehaviour(office, Behaviour::fail);
    // Unlike a refusal, this start reports success; the failure shows once the delay is over, when
    // the status goes back to disconnected instead of on to connected.
    EXPECT_EQ(run(Kind::start, office).exitCode, 0);
    EXPECT_EQ(statusWordOf(office), "Connecting");
    now = 101.5;
    EXPECT_EQ(statusWordOf(office), "Disconnected");
}

TEST_F(StandinCommands, AnInvalidConfigurationIsDownWhenMadeNormalAgain) {
    run(Kind::start, office);
    now = 110;
    // The connection was up by 110. Becoming invalid drops it for good, so going back to normal
    // must not bring the old connection back.
    setBehaviour(office, Behaviour::invalid);
    setBehaviour(office, Behaviour::normal);
    EXPECT_EQ(statusWordOf(office), "Disconnected");
}

TEST_F(StandinCommands, UnknownIdentifiersHaveNoService) {
    for (const Kind kind : {Kind::status, Kind::start, Kind::stop}) {
        const auto outcome = run(kind, "00000000-0000-0000-0000-000000000000");
        EXPECT_EQ(outcome.exitCode, Execution::failed);
        EXPECT_EQ(outcome.err, "No service\n");
        EXPECT_TRUE(outcome.out.empty());
    }
    // Status takes identifiers and no names, though the scenario commands such as setting a
    // behaviour accept both.
    EXPECT_EQ(run(Kind::status, "Office").exitCode, Execution::failed);
}

TEST_F(StandinCommands, IdentifiersMatchInEitherCase) {
    // The state holds this identifier in upper case, and the lookup below uses that form to show
    // that the same configuration was started.
    EXPECT_EQ(run(Kind::start, "6a4e2c1b-1d2f-4a5b-9c8d-7e6f5a4b3c2d").exitCode, 0);
    EXPECT_EQ(statusWordOf(office), "Connecting");
}

// The first transition ended at 101.5 under the old delay. Were it worked out again with 1000
// seconds, the configuration would still be connecting until 1100 and its connect time would be
// wrong.
TEST_F(StandinCommands, ANewDelayDoesNotRewriteFinishedTransitions) {
    run(Kind::start, office);
    now = 110;
    Command delay;
    delay.kind = Kind::delay;
    delay.delay = 1000;
    run(delay);
    now = 111;
    const auto status = run(Kind::status, office).out;
    EXPECT_EQ(lines(status).at(0), "Connected");
    EXPECT_NE(status.find("ConnectTime : 101\n"), std::string::npos);
    EXPECT_EQ(run(Kind::stop, office).exitCode, 0);
    // The stop at 111 uses the new delay and lasts until 1111, so it is still under way at 1000.
    now = 1000;
    EXPECT_EQ(statusWordOf(office), "Disconnecting");
}

TEST_F(StandinCommands, AddAppendsWithAFreeAddressAndPrintsTheIdentifier) {
    const auto outcome = add("Fourth");
    EXPECT_EQ(outcome.out, added + "\n");
    EXPECT_TRUE(outcome.changed);
    ASSERT_EQ(state.configurations.size(), 4u);
    EXPECT_EQ(state.configurations.back().name, "Fourth");
    EXPECT_EQ(state.configurations.back().address, "10.11.0.2");

    // The identifier source repeats itself, so this add is refused and the list must keep its four
    // entries.
    const auto again = add("Fifth");
    EXPECT_EQ(again.exitCode, Execution::failed);
    EXPECT_NE(again.err.find("is taken"), std::string::npos);
    EXPECT_EQ(state.configurations.size(), 4u);
}

TEST_F(StandinCommands, ChoosesConfigurationsByIdentifierOrUniqueName) {
    // Has its own identifier but shares the name "Office", which makes that name ambiguous.
    Command twin;
    twin.kind = Kind::add;
    twin.name = "Office";
    twin.id = "11111111-2222-4333-8444-555555555555";
    run(twin);

    Command rename;
    rename.kind = Kind::rename;
    rename.target = "Office";
    rename.name = "Büro";
    const auto ambiguous = run(rename);
    EXPECT_EQ(ambiguous.exitCode, Execution::failed);
    EXPECT_NE(ambiguous.err.find("2 configurations are named \"Office\""), std::string::npos);

    // The identifier settles which one is meant. After this rename a single "Office" is left, the
    // twin, so the removal by name below is unambiguous again.
    rename.target = office;
    EXPECT_EQ(run(rename).exitCode, 0);
    EXPECT_EQ(run(Kind::remove, "Office").exitCode, 0);
    EXPECT_EQ(run(Kind::remove, "Home Lab").exitCode, 0);
    const auto missing = run(Kind::remove, "Home Lab");
    EXPECT_EQ(missing.exitCode, Execution::failed);
    EXPECT_NE(missing.err.find("no configuration has the identifier or name"), std::string::npos);

    ASSERT_EQ(state.configurations.size(), 2u);
    EXPECT_EQ(state.configurations[0].name, "Büro");
    EXPECT_EQ(state.configurations[1].name, "Travel");
}

TEST_F(StandinCommands, ResetBringsBackTheDemo) {
    run(Kind::start, office);
    run(Kind::remove, "Travel");
    EXPECT_TRUE(run(Kind::reset).changed);
    // Compares whole states, so a leftover transition would show as well as a missing
    // configuration.
    EXPECT_EQ(state, StandinState::demo());
}

TEST_F(StandinCommands, ShowsTheWholeScenario) {
    setBehaviour("Travel", Behaviour::fail);
    run(Kind::start, office);
    // Fields are separated by tabs and the name comes last in quotes. The clock has not moved
    // since the start, so Office is still connecting.
    EXPECT_EQ(run(Kind::show).out,
              "delay 1.5\n"
              "6A4E2C1B-1D2F-4A5B-9C8D-7E6F5A4B3C2D\tConnecting\tnormal\t10.8.0.2\t\"Office\"\n"
              "3F1B8E2A-5C4D-4E6F-8A9B-0C1D2E3F4A5B\tDisconnected\tnormal\t10.9.0.2\t\"Home Lab\"\n"
              "9D7C5B3A-1E2F-4A6B-8C0D-2E4F6A8B0C1D\tDisconnected\tfail\t10.10.0.2\t\"Travel\"\n");
}

}  // namespace
}  // namespace keelbar::standin
