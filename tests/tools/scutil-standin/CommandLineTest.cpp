/*
 * Checks how argument lists turn into a Command, a help request or an error text, and which path
 * is picked for the state file. The parser tests are tables whose rows go through
 * CommandLine::parse, and no command is carried out. The path test hands StatePath::resolve the
 * values of the variables as parameters, so it neither reads nor changes the environment of the
 * test process.
 */
#include "tools/scutil-standin/CommandLine.h"

#include <gtest/gtest.h>

#include "tools/scutil-standin/StatePath.h"

namespace keelbar::standin {
namespace {

using Arguments = std::vector<std::string>;
using Kind = Command::Kind;

// Upper case matters here: the row that passes the same identifier in lower case expects parse to
// give back this form.
const std::string office = "6A4E2C1B-1D2F-4A5B-9C8D-7E6F5A4B3C2D";

// Builds an expected Command. Fields that a test does not set keep Command's own defaults, so a
// row spells out just what its arguments should change.
Command command(Kind kind, std::string target = {}) {
    Command c;
    c.kind = kind;
    c.target = std::move(target);
    return c;
}

// Compares whole commands, so that a value put into the wrong field shows up as well as a missing
// one.
TEST(StandinCommandLine, ReadsEveryCommand) {
    Command add = command(Kind::add);
    add.name = "--id";
    add.address = "10.1.1.1";
    add.id = office;
    // No address is set, as the arguments give none; the identifier is expected in upper case
    // although the row passes it in lower case.
    Command addLowerID = command(Kind::add);
    addLowerID.name = "x";
    addLowerID.id = office;
    // Quotes, brackets and letters outside ASCII must come through a rename unchanged.
    Command rename = command(Kind::rename, "Office");
    rename.name = "Büro \"A\" [1]";
    // A carriage return is allowed in a name, while a line feed is refused in the table of
    // malformed arguments below.
    Command renameWithReturn = command(Kind::rename, "Office");
    renameWithReturn.name = "carriage\rreturn";
    Command refuse = command(Kind::setBehaviour, office);
    refuse.behaviour = Behaviour::refuse;
    Command address = command(Kind::setAddress, "Travel");
    address.address = "192.168.0.7";
    // 0.25 has an exact binary form, so comparing the parsed delay for equality is sound.
    Command delay = command(Kind::delay);
    delay.delay = 0.25;

    const std::vector<std::pair<Arguments, Command>> cases = {
        {{"--nc", "list"}, command(Kind::list)},
        {{"--nc", "status", office}, command(Kind::status, office)},
        {{"--nc", "start", "anything"}, command(Kind::start, "anything")},
        {{"--nc", "stop", office}, command(Kind::stop, office)},
        {{"--standin", "add", "--id", "--address", "10.1.1.1", "--id", office}, add},
        {{"--standin", "add", "x", "--id", "6a4e2c1b-1d2f-4a5b-9c8d-7e6f5a4b3c2d"}, addLowerID},
        {{"--standin", "remove", "Home Lab"}, command(Kind::remove, "Home Lab")},
        {{"--standin", "rename", "Office", "Büro \"A\" [1]"}, rename},
        {{"--standin", "rename", "Office", "carriage\rreturn"}, renameWithReturn},
        {{"--standin", "set", office, "behaviour", "refuse"}, refuse},
        {{"--standin", "set", "Travel", "address", "192.168.0.7"}, address},
        {{"--standin", "delay", "0.25"}, delay},
        {{"--standin", "delay", "0"},
         [] {
             // Zero is the lower end of the accepted range and is set outright, so the row does
             // not depend on the default delay.
             Command c = command(Kind::delay);
             c.delay = 0;
             return c;
         }()},
        {{"--standin", "reset"}, command(Kind::reset)},
        {{"--standin", "show"}, command(Kind::show)},
    };
    for (const auto& [arguments, expected] : cases) {
        const auto parsed = CommandLine::parse(arguments);
        // This has to be an ASSERT, because the next line dereferences the command. The label may
        // use at(1), since the rows here have at least two arguments.
        ASSERT_TRUE(parsed.command) << arguments.at(1) << ": " << parsed.error;
        EXPECT_EQ(*parsed.command, expected) << arguments.at(1);
    }
}

// A help request is a result of its own: the help flag is set and there is no command to perform.
TEST(StandinCommandLine, RecognisesHelp) {
    for (const Arguments& arguments :
         {Arguments{"--help"}, Arguments{"-h"}, Arguments{"--standin", "help"}}) {
        const auto parsed = CommandLine::parse(arguments);
        EXPECT_TRUE(parsed.help);
        EXPECT_FALSE(parsed.command);
    }
}

// Pairs arguments with a fragment of the expected error, so the wording around it may change.
// Several rows sit right at a limit: 256 is one above the largest IPv4 part, 86401 one above the
// longest delay, and the last identifier ends in G, which is no hexadecimal digit. "Normal" fails
// because behaviour names are matched with their case. An unknown option such as --colour gets the
// same "once each" message as a repeated one.
TEST(StandinCommandLine, RejectsMalformedArguments) {
    const std::vector<std::pair<Arguments, const char*>> cases = {
        {{}, "no command"},
        {{"--list"}, "unknown argument"},
        {{"--nc"}, "--nc takes"},
        {{"--nc", "list", "extra"}, "--nc takes"},
        {{"--nc", "status"}, "--nc takes"},
        {{"--nc", "enable", office}, "--nc takes"},
        {{"--nc", "start", office, office}, "--nc takes"},
        {{"--standin"}, "needs a command"},
        {{"--standin", "frobnicate"}, "unknown or incomplete"},
        {{"--standin", "add"}, "needs a name"},
        {{"--standin", "add", "two\nlines"}, "line feed"},
        {{"--standin", "add", "x", "--address"}, "needs a value"},
        {{"--standin", "add", "x", "--address", "10.8.0.256"}, "not a dotted IPv4"},
        {{"--standin", "add", "x", "--address", "10.8.0.2", "--address", "10.8.0.3"}, "once each"},
        {{"--standin", "add", "x", "--id", "6A4E2C1B1D2F4A5B9C8D7E6F5A4B3C2D"},
         "not an identifier"},
        {{"--standin", "add", "x", "--id", "6A4E2C1B-1D2F-4A5B-9C8D-7E6F5A4B3C2G"},
         "not an identifier"},
        {{"--standin", "add", "x", "--colour", "red"}, "once each"},
        {{"--standin", "remove"}, "unknown or incomplete"},
        {{"--standin", "rename", "Office"}, "unknown or incomplete"},
        {{"--standin", "rename", "Office", "a\nb"}, "line feed"},
        {{"--standin", "set", "Office", "behaviour"}, "set takes"},
        {{"--standin", "set", "Office", "behaviour", "Normal"}, "behaviour is one of"},
        {{"--standin", "set", "Office", "behavior", "normal"}, "set changes"},
        {{"--standin", "set", "Office", "address", "localhost"}, "not a dotted IPv4"},
        {{"--standin", "delay"}, "delay takes"},
        {{"--standin", "delay", "-1"}, "from 0 to 86400"},
        {{"--standin", "delay", "nan"}, "from 0 to 86400"},
        {{"--standin", "delay", "1.5s"}, "from 0 to 86400"},
        {{"--standin", "delay", "86401"}, "from 0 to 86400"},
        {{"--standin", "reset", "now"}, "unknown or incomplete"},
        {{"--standin", "help", "me"}, "unknown or incomplete"},
    };
    for (const auto& [arguments, error] : cases) {
        const auto parsed = CommandLine::parse(arguments);
        // The labels use the expected fragment and not arguments.at(1), which would throw for the
        // rows with fewer than two arguments.
        EXPECT_FALSE(parsed.command) << error;
        EXPECT_FALSE(parsed.help) << error;
        EXPECT_NE(parsed.error.find(error), std::string::npos) << parsed.error;
    }
}

// Tries the sources in order: the variable that names the file, then the state home, then the home
// folder.
TEST(StandinStatePath, PrefersTheVariableThenTheStateHomeThenHome) {
    // A null pointer stands for a variable that is not set. The members follow the order of
    // resolve's parameters, with the expected path last.
    struct Case {
        const char* stateFile;
        const char* stateHome;
        const char* home;
        const char* path;
    };
    // A relative path is taken as given from the file variable, but a relative state home is
    // passed over: "relative" with home "/h" gives the path below /h/.local/state.
    const Case cases[] = {
        {"/tmp/x.state", "/s", "/h", "/tmp/x.state"},
        {"relative.state", nullptr, nullptr, "relative.state"},
        {"", "/s", "/h", "/s/keelbar/scutil-standin.state"},
        {nullptr, "/s", "/h", "/s/keelbar/scutil-standin.state"},
        {nullptr, "", "/h", "/h/.local/state/keelbar/scutil-standin.state"},
        {nullptr, "relative", "/h", "/h/.local/state/keelbar/scutil-standin.state"},
        {nullptr, nullptr, "/h", "/h/.local/state/keelbar/scutil-standin.state"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(StatePath::resolve(c.stateFile, c.stateHome, c.home).path, c.path);
    }
    // With no usable source the path stays empty, and the error names the variable that the user
    // can set.
    const auto nowhere = StatePath::resolve(nullptr, "relative", "");
    EXPECT_TRUE(nowhere.path.empty());
    EXPECT_NE(nowhere.error.find("KEELBAR_STANDIN_STATE"), std::string::npos);
}

}  // namespace
}  // namespace keelbar::standin
