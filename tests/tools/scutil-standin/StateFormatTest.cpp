#include "tools/scutil-standin/StateFormat.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>

namespace keelbar::standin {
namespace {

// There is no line feed at the end and the name is the last field, so text appended to this line
// becomes part of the name. The escape and control character cases below depend on that.
constexpr std::string_view officeLine =
    "configuration 6A4E2C1B-1D2F-4A5B-9C8D-7E6F5A4B3C2D normal disconnected 0 10.8.0.2 Office";

// A valid file in which `line` takes the place of the configuration line.
std::string withLine(std::string_view line) {
    return std::string(StateFormat::header) + " 1\ndelay 1.5\n" + std::string(line) + "\nend\n";
}

// The names cover what could upset a format of one line per configuration: an empty name, quotes,
// brackets, outer spaces, control characters and bytes that are not UTF-8. The characters \x41
// inside a name must come back as those four characters and not as the letter A.
TEST(StandinStateFormat, RoundTripsEveryKindOfName) {
    const std::vector<std::string> names = {
        "Office",
        "",
        "He said \"hi\" \"",
        "[brackets] ] and [VPN:x]",
        "tab\there",
        "carriage\rreturn\r",
        "Ünïcödé ✓ 日本語",
        "back\\slash \\\\ \\x41 \\",
        "  leading and trailing  ",
        std::string("\x01 bell\a del\x7F esc\x1B", 16),
        "\xFF\xFE not UTF-8",
    };
    StandinState state;
    state.delay = 0.25;
    int n = 0;
    for (const auto& name : names) {
        char id[37];
        // The 24 fixed characters and 12 digits make the 36 of an identifier, and the 37th byte
        // holds the terminating null. Counting n up keeps the identifiers distinct, since parse
        // rejects duplicates.
        std::snprintf(id, sizeof id, "00000000-0000-4000-8000-%012d", n++);
        // The start time has many digits and is compared exactly, so serialise must write enough
        // of them to give back the same double.
        state.configurations.push_back(
            {id, name, "10.1.2.3", Behaviour::fail, Phase::connecting, 12345.678901234567});
    }
    const std::string text = StateFormat::serialise(state);
    // Header, delay and end take three lines and each of the 11 configurations one, 14 in all. Any
    // more would mean that a name had broken its line.
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), static_cast<long>(3 + names.size()));

    const auto parsed = StateFormat::parse(text);
    ASSERT_TRUE(parsed.state) << parsed.error;
    EXPECT_EQ(*parsed.state, state);
}

// Changes the first three configurations of the demo state, so the demo must keep at least three.
// Delay 0 is the lowest that parse accepts, and the start times 0.001 and 987654.5 must come back
// exactly.
TEST(StandinStateFormat, RoundTripsEveryBehaviourAndPhase) {
    StandinState state = StandinState::demo();
    state.delay = 0;
    state.configurations[0].behaviour = Behaviour::refuse;
    state.configurations[0].phase = Phase::connected;
    state.configurations[0].since = 1e-3;
    state.configurations[1].behaviour = Behaviour::invalid;
    state.configurations[1].phase = Phase::disconnecting;
    state.configurations[1].since = 987654.5;
    state.configurations[2].behaviour = Behaviour::fail;
    const auto parsed = StateFormat::parse(StateFormat::serialise(state));
    ASSERT_TRUE(parsed.state) << parsed.error;
    EXPECT_EQ(*parsed.state, state);
}

TEST(StandinStateFormat, ReadsLowerCaseIdentifiersAsUpperCase) {
    const auto parsed = StateFormat::parse(
        withLine("configuration 6a4e2c1b-1d2f-4a5b-9c8d-7e6f5a4b3c2d normal disconnected 0 "
                 "10.8.0.2 Office"));
    ASSERT_TRUE(parsed.state) << parsed.error;
    EXPECT_EQ(parsed.state->configurations.at(0).id, "6A4E2C1B-1D2F-4A5B-9C8D-7E6F5A4B3C2D");
}

struct Damage {
    const char* what;
    std::string text;
    // Only a part of the expected message, searched for in parsed.error, so the rest of the
    // wording may change. Where it holds a line number, that number is checked too.
    const char* error;
};

std::string demoText() {
    return StateFormat::serialise(StandinState::demo());
}

TEST(StandinStateFormat, RejectsDamagedFiles) {
    const std::string demo = demoText();
    const std::string header = std::string(StateFormat::header);
    const std::vector<Damage> damages = {
        {"empty", "", "empty"},
        {"other file", "hello world\n", "line 1: not a scutil-standin state file"},
        {"header without version", header + "\ndelay 1\nend\n", "bad header"},
        {"version not a number", header + " one\ndelay 1\nend\n", "bad format version"},
        {"version zero", header + " 0\ndelay 1\nend\n", "bad format version"},
        {"newer version", header + " 2\nwhatever comes in format 2\n", "newer"},
        {"truncated at a line", demo.substr(0, demo.rfind("end")), "truncated"},
        {"truncated in a line", demo.substr(0, demo.size() / 2), "line"},
        {"no delay", header + " 1\nend\n", "delay line is missing"},
        {"two delays", header + " 1\ndelay 1\ndelay 2\nend\n", "line 3: a second delay"},
        {"negative delay", header + " 1\ndelay -1\nend\n", "bad delay"},
        {"delay not a number", header + " 1\ndelay soon\nend\n", "bad delay"},
        {"delay with junk", header + " 1\ndelay 1.5s\nend\n", "bad delay"},
        {"delay infinite", header + " 1\ndelay inf\nend\n", "bad delay"},
        {"delay too long", header + " 1\ndelay 1e9\nend\n", "bad delay"},
        {"text after end", demo + "configuration\n", "text after the end line"},
        {"blank line after end", demo + "\n", "text after the end line"},
        {"unknown entry", withLine("colour blue"), "line 3: unknown entry"},
        {"unknown behaviour",
         withLine("configuration 6A4E2C1B-1D2F-4A5B-9C8D-7E6F5A4B3C2D sometimes disconnected 0 "
                  "10.8.0.2 Office"),
         "unknown behaviour \"sometimes\""},
        {"unknown phase",
         withLine("configuration 6A4E2C1B-1D2F-4A5B-9C8D-7E6F5A4B3C2D normal dozing 0 10.8.0.2 x"),
         "unknown phase"},
        {"short identifier",
         withLine("configuration 6A4E2C1B-1D2F-4A5B-9C8D-7E6F5A4B3C2 normal disconnected 0 "
                  "10.8.0.2 Office"),
         "bad identifier"},
        {"duplicate identifier",
         std::string(demo).insert(demo.find("configuration"), std::string(officeLine) + "\n"),
         "line 4: duplicate identifier"},
        {"start time not a number",
         withLine("configuration 6A4E2C1B-1D2F-4A5B-9C8D-7E6F5A4B3C2D normal connected 1,5 "
                  "10.8.0.2 Office"),
         "bad start time"},
        {"start time negative",
         withLine("configuration 6A4E2C1B-1D2F-4A5B-9C8D-7E6F5A4B3C2D normal connected -4 "
                  "10.8.0.2 Office"),
         "bad start time"},
        {"start time beyond any boot",
         withLine("configuration 6A4E2C1B-1D2F-4A5B-9C8D-7E6F5A4B3C2D normal connected 1e300 "
                  "10.8.0.2 Office"),
         "bad start time"},
        {"bad address",
         withLine("configuration 6A4E2C1B-1D2F-4A5B-9C8D-7E6F5A4B3C2D normal disconnected 0 "
                  "10.8.0 Office"),
         "bad address"},
        {"no name field",
         withLine("configuration 6A4E2C1B-1D2F-4A5B-9C8D-7E6F5A4B3C2D normal disconnected 0 "
                  "10.8.0.2"),
         "incomplete configuration"},
        {"unknown escape", withLine(std::string(officeLine) + "\\q"), "bad escape"},
        {"short hex escape", withLine(std::string(officeLine) + "\\x4"), "bad escape"},
        {"lone backslash at the end", withLine(std::string(officeLine) + "\\"), "bad escape"},
        {"escaped line feed", withLine(std::string(officeLine) + "\\x0A"), "line feed"},
        {"raw tab", withLine(std::string(officeLine) + "\tx"), "control character"},
        {"raw carriage return", withLine(std::string(officeLine) + "\r"), "control character"},
    };
    for (const auto& damage : damages) {
        const auto parsed = StateFormat::parse(damage.text);
        EXPECT_FALSE(parsed.state) << damage.what;
        EXPECT_NE(parsed.error.find(damage.error), std::string::npos)
            << damage.what << ": " << parsed.error;
    }
}

// officeLine is 88 bytes long, eleven words of eight, so counted from the start of the line the 17
// bytes of the name add two whole words and one byte. Places 0 to 15 cover each position in a word
// twice, and place 16 is the tail.
TEST(StandinStateFormat, RefusesEveryControlCharacterWhereverItIsInALine) {
    // Lines are looked at eight bytes at a time, so each byte is tried at each place of a word
    // and in the bytes after the last whole word.
    for (int value = 1; value < 256; ++value) {
        const char byte = static_cast<char>(value);
        // A line feed would end the line and a backslash would start an escape, so neither of them
        // tests the control character rule.
        if (byte == '\n' || byte == '\\') continue;
        // The comparison uses the int because char may be signed: byte 0x80 would then be -128 and
        // count as below 0x20. Bytes from 0x80 up must be accepted.
        const bool control = value < 0x20 || value == 0x7F;
        for (std::size_t place = 0; place < 17; ++place) {
            std::string name(17, 'n');
            name[place] = byte;
            const auto parsed = StateFormat::parse(withLine(std::string(officeLine) + name));
            EXPECT_EQ(parsed.state.has_value(), !control) << value << " at " << place;
            if (control) {
                EXPECT_NE(parsed.error.find("control character"), std::string::npos);
            }
        }
    }
}

TEST(StandinStateFormat, FindsADuplicateAmongThousands) {
    constexpr int count = 5000;
    std::string text = std::string(StateFormat::header) + " 1\ndelay 0\n";
    for (int i = 0; i < count; ++i) {
        char line[128];
        // The first group goes up to 4999 * 7919 = 39587081, which fits an int and eight
        // hexadecimal digits. The last group is i itself, which alone makes the identifiers
        // distinct.
        std::snprintf(line, sizeof line,
                      "configuration %08X-1D2F-4A5B-9C8D-%012X normal disconnected 0 10.0.0.2 "
                      "VPN %d\n",
                      i * 7919, i, i);
        text += line;
    }
    const auto distinct = StateFormat::parse(text + "end\n");
    ASSERT_TRUE(distinct.state) << distinct.error;
    EXPECT_EQ(distinct.state->configurations.size(), static_cast<std::size_t>(count));

    // 1 * 7919 is 1EEF in hexadecimal, so this is the identifier of i = 1 in lower case, with
    // another address and name. It must count as a duplicate by its identifier alone, whatever the
    // case of the letters.
    const std::string twin =
        "configuration 00001eef-1d2f-4a5b-9c8d-000000000001 normal disconnected 0 10.0.0.3 Twin\n";
    const auto repeated = StateFormat::parse(text + twin + "end\n");
    EXPECT_FALSE(repeated.state);
    EXPECT_EQ(repeated.error,
              "line " + std::to_string(count + 3) +
                  ": duplicate identifier \"00001eef-1d2f-4a5b-9c8d-000000000001\"");
}

TEST(StandinStateFormat, EveryCutOfAFileIsAnErrorOrTheWholeState) {
    StandinState state = StandinState::demo();
    // The control character has to be written as an escape, as parse refuses it raw, so some of
    // the cuts fall in the middle of an escape.
    state.configurations[1].name = "with \\ and \x01";
    const std::string text = StateFormat::serialise(state);
    // Runs from the empty text to the one that lacks just the last byte. A cut inside a name can
    // leave a line that still looks complete, so it takes the end line to show that the file is
    // whole.
    for (std::size_t length = 0; length < text.size(); ++length) {
        const auto parsed = StateFormat::parse(std::string_view(text).substr(0, length));
        if (parsed.state) {
            // Only the final line feed may go missing.
            EXPECT_EQ(length, text.size() - 1);
            EXPECT_EQ(*parsed.state, state);
        } else {
            EXPECT_FALSE(parsed.error.empty()) << length;
        }
    }
}

}  // namespace
}  // namespace keelbar::standin
