/*
 * Runs commands on a state text held in memory, at uptime seconds the tests choose, so that a
 * delay passes without waiting. The fixture's run parses the arguments, hands the current text to
 * Invocation::perform and keeps what comes back for writing. Each run therefore sees what the
 * earlier ones left, and the order of runs within a test matters. The tests cover the phases of a
 * switch, the exact lines it rewrites and the refusal to touch a damaged file.
 */
#include "tools/scutil-standin/Invocation.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tools/scutil-standin/CommandLine.h"
#include "tools/scutil-standin/StateFormat.h"

namespace keelbar::standin {
namespace {

const std::string office = "6A4E2C1B-1D2F-4A5B-9C8D-7E6F5A4B3C2D";
// The second configuration of StandinState::demo(), which is why the behaviour table below changes
// configurations[1].
const std::string homeLab = "3F1B8E2A-5C4D-4E6F-8A9B-0C1D2E3F4A5B";

// A stand-in's state file between runs, each run at its own uptime second.
class StandinRuns : public ::testing::Test {
  protected:
    // Performs one command at uptime second `at`. The arguments must be ones the parser accepts,
    // since the parsed command is dereferenced. While `text` has no value, perform is told that
    // there is no state. "STATE" stands in for the file's path and turns up in error messages, and
    // the fixed identifier keeps results repeatable.
    Invocation::Result run(std::vector<std::string> arguments, double at) {
        const auto command = CommandLine::parse(arguments).command;
        EXPECT_TRUE(command);
        std::optional<std::string_view> view;
        if (text) view = *text;
        auto result = Invocation::perform(*command, view, "STATE", at, [] {
            return std::string("0D0D0D0D-0000-4000-8000-000000000001");
        });
        // The view passed to perform refers to the characters of `text`, so `text` may be replaced
        // only after perform has returned. A run that writes nothing leaves it as it was.
        if (result.written) text = *result.written;
        return result;
    }

    // The first line of a status answer, which is the word for the phase. It goes through run, so
    // it also needs a second to be asked at.
    std::string statusWord(const std::string& id, double at) {
        const auto out = run({"--nc", "status", id}, at).out;
        return out.substr(0, out.find('\n'));
    }

    // Has no value at the start of a test, like a state file that does not exist yet. The first
    // command then works on the demo configurations, which is how a test can start Office without
    // setting anything up.
    std::optional<std::string> text;
};

// Each row begins from a new demo state, so no row depends on the one before it. The command runs
// at 100 with a delay of 2 s: 100.5 falls within the switch and 103 after its end at 102.
TEST_F(StandinRuns, EachBehaviourAnswersStartsAndStopsInTime) {
    struct Row {
        Behaviour behaviour;
        const char* command;
        int exitCode;
        bool writes;
        const char* rightAfter;  // at 100.5, the delay being 2 s
        const char* afterDelay;  // at 103
    };
    // A failing service accepts the start and shows Connecting like a normal one, then falls back
    // after the delay; a refusing one fails at once and writes nothing. Stopping what is already
    // down succeeds without a write.
    const Row rows[] = {
        {Behaviour::normal, "start", 0, true, "Connecting", "Connected"},
        {Behaviour::normal, "stop", 0, false, "Disconnected", "Disconnected"},
        {Behaviour::fail, "start", 0, true, "Connecting", "Disconnected"},
        {Behaviour::refuse, "start", 1, false, "Disconnected", "Disconnected"},
        {Behaviour::invalid, "start", 1, false, "Invalid", "Invalid"},
        {Behaviour::invalid, "stop", 0, false, "Invalid", "Invalid"},
    };
    for (const auto& row : rows) {
        auto state = StandinState::demo();
        state.delay = 2;
        state.configurations[1].behaviour = row.behaviour;
        text = StateFormat::serialise(state);
        const auto result = run({"--nc", row.command, homeLab}, 100);
        const std::string label = std::string(behaviourName(row.behaviour)) + " " + row.command;
        EXPECT_EQ(result.exitCode, row.exitCode) << label;
        // Error output is expected exactly when the exit status is not 0.
        EXPECT_EQ(result.err.empty(), row.exitCode == 0) << label;
        EXPECT_EQ(result.written.has_value(), row.writes) << label;
        EXPECT_EQ(statusWord(homeLab, 100.5), row.rightAfter) << label;
        EXPECT_EQ(statusWord(homeLab, 103), row.afterDelay) << label;
        // The other configuration must not be affected by the switch.
        EXPECT_EQ(statusWord(office, 103), "Disconnected") << label;
    }
}

// Only the clock moves between the runs that start a switch and those that read it. Started at 100
// with a delay of 2, the connection is still pending at 101.99 and up at exactly 102.
TEST_F(StandinRuns, ASwitchCompletesOnItsOwnAfterTheDelay) {
    run({"--standin", "delay", "2"}, 10);
    run({"--nc", "start", office}, 100);
    EXPECT_EQ(statusWord(office, 101.99), "Connecting");
    const auto connected = run({"--nc", "status", office}, 102);
    // The connect time is the end of the switch, 100 + 2 = 102, and not the second of the start.
    EXPECT_NE(connected.out.find("ConnectTime : 102\n"), std::string::npos) << connected.out;
    EXPECT_NE(connected.out.find("InterfaceName : utun4\n"), std::string::npos);
    // Starting what is already connected changes nothing, so there is nothing to write.
    EXPECT_FALSE(run({"--nc", "start", office}, 150).written);
    run({"--nc", "stop", office}, 200);
    EXPECT_EQ(statusWord(office, 201), "Disconnecting");
    EXPECT_EQ(statusWord(office, 202), "Disconnected");
    // A start from an earlier boot, when the uptime clock began again, is not up.
    run({"--nc", "start", homeLab}, 500);
    EXPECT_EQ(statusWord(homeLab, 20), "Disconnected");
}

// One start at second 100 should change two of the three lines: the one it names, and the one
// whose earlier switch has run out in the meantime. The first line must keep its bytes, even where
// serialising it anew would spell it differently.
TEST_F(StandinRuns, ASwitchRewritesOnlyTheLinesThatChange) {
    const std::string header = std::string(StateFormat::header) + " 1\ndelay 2\n";
    // Written by hand: an identifier in lower case, a start time with a trailing zero, a name
    // with an escape that it need not have.
    const std::string untouched =
        "configuration 00000001-1d2f-4a5b-9c8d-7e6f5a4b3c2d normal connected 1.50 10.8.0.2 "
        "\\x41 name\n";
    // Connecting since 10 with a delay of 2, so it was finished at 12. The write at 100 must
    // record it as connected since 12, not since 100.
    const std::string finished =
        "configuration 00000002-1D2F-4A5B-9C8D-7E6F5A4B3C2D normal connecting 10 10.9.0.2 Two\n";
    const std::string switched =
        "configuration 00000003-1D2F-4A5B-9C8D-7E6F5A4B3C2D normal disconnected 0 10.10.0.2 "
        "Three\n";
    text = header + untouched + finished + switched + "end\n";
    // The command gives the identifier in lower case and the file has it in upper case; the two
    // must match, and the file keeps its own spelling.
    const auto result = run({"--nc", "start", "00000003-1d2f-4a5b-9c8d-7e6f5a4b3c2d"}, 100);
    ASSERT_TRUE(result.written);
    EXPECT_EQ(*result.written,
              header + untouched +
                  "configuration 00000002-1D2F-4A5B-9C8D-7E6F5A4B3C2D normal connected 12 "
                  "10.9.0.2 Two\n"
                  "configuration 00000003-1D2F-4A5B-9C8D-7E6F5A4B3C2D normal connecting 100 "
                  "10.10.0.2 Three\n"
                  "end\n");
    // Read back whole, the file says what a rewrite of the whole state would have said.
    const auto whole = StateFormat::parse(*result.written);
    ASSERT_TRUE(whole.state) << whole.error;
    // \x41 is the letter A, and 1.50 reads as 1.5, so the line that was kept still means the same.
    EXPECT_EQ(whole.state->configurations[0].name, "A name");
    EXPECT_EQ(whole.state->configurations[0].since, 1.5);
}

TEST_F(StandinRuns, ADamagedFileIsReportedAndNeverWritten) {
    text = std::string(StateFormat::header) + " 1\ndelay 2\nconfiguration " + office +
           " normal disconnected 0 10.8.0.2 Office\nconfiguration " + office +
           " normal disconnected 0 10.9.0.2 Twin\nend\n";
    // The stop is checked too: with the service already disconnected it would have nothing to
    // change, yet it must report the damage.
    for (const char* command : {"start", "stop"}) {
        const auto result = run({"--nc", command, office}, 100);
        EXPECT_EQ(result.exitCode, 1);
        EXPECT_FALSE(result.written);
        EXPECT_TRUE(result.out.empty());
        EXPECT_EQ(result.err, "scutil-standin: STATE: line 4: duplicate identifier \"" + office +
                                  "\" (the file was left as it is)\n");
    }
}

}  // namespace
}  // namespace keelbar::standin
