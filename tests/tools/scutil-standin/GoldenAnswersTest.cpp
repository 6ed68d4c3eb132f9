// The stand-in's answers, byte for byte, against those recorded from the stand-in that parsed
// its whole state for every command. golden/states holds the state files, whole and damaged;
// golden/answers.txt holds, for each run, the state it ran on (a file of golden/states, the
// text an earlier run wrote, or none), the uptime second, the arguments, and the exit status,
// whether it wrote the state, and its standard output and error. Runs on an earlier run's
// text go on from what this stand-in wrote, so that a switch is checked by what is read after
// it rather than by the bytes of the file.
//
// A status reads only the lines it needs (StateLines::find), so on a file damaged in lines it
// passes over it answers where a whole read reported the damage. Such an answer must be the one
// recorded on sound.state, the file the damaged ones were made from.
//
// In answers.txt an output line is "| " and the line escaped (a backslash doubled, a control
// character as \xNN), or "|| " for a last line without a line feed.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "tools/scutil-standin/CommandLine.h"
#include "tools/scutil-standin/Invocation.h"

namespace keelbar::standin {
namespace {

namespace fs = std::filesystem;

const fs::path golden = GOLDEN_FOLDER;
const std::string recordedID = "0D0D0D0D-0000-4000-8000-000000000001";

std::string contents(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

int hexDigit(char c) {
    return c <= '9' ? c - '0' : c - 'A' + 10;
}

std::string unescaped(std::string_view text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\\') {
            out += text[i];
        } else if (text[i + 1] == '\\') {
            out += '\\';
            i += 1;
        } else {
            out += static_cast<char>(hexDigit(text[i + 2]) * 16 + hexDigit(text[i + 3]));
            i += 3;
        }
    }
    return out;
}

struct Record {
    std::string number;
    std::string state;
    double now = 0;
    std::vector<std::string> arguments;
    int exitCode = 0;
    bool writes = false;
    std::string out;
    std::string err;
};

// The value after "KEY " on the next line.
std::string field(std::istream& in, const std::string& key) {
    std::string line;
    std::getline(in, line);
    EXPECT_EQ(line.rfind(key + " ", 0), 0u) << line;
    return line.substr(key.size() + 1);
}

// The output block after its label line, up to the next line that is not part of it.
std::string block(std::istream& in, const std::string& label) {
    std::string line;
    std::getline(in, line);
    EXPECT_EQ(line, label);
    std::string text;
    while (in.peek() == '|') {
        std::getline(in, line);
        if (line.rfind("|| ", 0) == 0) {
            text += unescaped(std::string_view(line).substr(3));
        } else {
            text += unescaped(std::string_view(line).substr(2)) + "\n";
        }
    }
    return text;
}

std::vector<Record> records() {
    std::ifstream in(golden / "answers.txt", std::ios::binary);
    std::vector<Record> all;
    while (in.peek() == 'r') {
        Record r;
        r.number = field(in, "record");
        r.state = field(in, "state");
        r.now = std::stod(field(in, "now"));
        std::string line;
        std::getline(in, line);
        EXPECT_EQ(line.rfind("run\t", 0), 0u);
        std::istringstream words(line.substr(4));
        for (std::string word; std::getline(words, word, '\t');) {
            r.arguments.push_back(unescaped(word));
        }
        r.exitCode = std::stoi(field(in, "exit"));
        r.writes = field(in, "writes") == "1";
        r.out = block(in, "out");
        r.err = block(in, "err");
        std::getline(in, line);
        EXPECT_EQ(line, "end");
        all.push_back(std::move(r));
    }
    return all;
}

bool reportsDamage(const Record& r) {
    return r.exitCode == 1 && r.err.find("(the file was left as it is)") != std::string::npos;
}

// The recorded run with these arguments at this second on the sound file.
const Record* onSoundFile(const std::vector<Record>& all, const Record& r) {
    for (const auto& other : all) {
        if (other.state == "sound.state" && other.now == r.now && other.arguments == r.arguments) {
            return &other;
        }
    }
    return nullptr;
}

TEST(StandinGoldenAnswers, AnswerAsRecordedByteForByte) {
    const auto all = records();
    ASSERT_GT(all.size(), 900u);
    std::map<std::string, std::string> written;  // by the number of the run that wrote it
    int answeredPastDamage = 0;
    for (const auto& r : all) {
        std::string label = "run " + r.number + " on " + r.state + ":";
        for (const auto& argument : r.arguments) label += " " + argument;
        std::optional<std::string> text;
        if (r.state.rfind("written:", 0) == 0) {
            const auto found = written.find(r.state.substr(8));
            ASSERT_NE(found, written.end()) << label;
            text = found->second;
        } else if (r.state != "absent") {
            ASSERT_TRUE(fs::exists(golden / "states" / r.state)) << label;
            text = contents(golden / "states" / r.state);
        }
        const auto command = CommandLine::parse(r.arguments).command;
        ASSERT_TRUE(command) << label;
        std::optional<std::string_view> view;
        if (text) view = *text;
        const auto result =
            Invocation::perform(*command, view, "STATE", r.now, [] { return recordedID; });
        const Record* expected = &r;
        if (command->kind == Command::Kind::status && r.state.rfind("damaged-", 0) == 0 &&
            reportsDamage(r) && result.exitCode == 0) {
            expected = onSoundFile(all, r);
            ASSERT_NE(expected, nullptr) << label;
            ++answeredPastDamage;
        }
        EXPECT_EQ(result.exitCode, expected->exitCode) << label;
        EXPECT_EQ(result.out, expected->out) << label;
        EXPECT_EQ(result.err, expected->err) << label;
        EXPECT_EQ(result.written.has_value(), expected->writes) << label;
        if (result.written) written[r.number] = *result.written;
    }
    // Some files are damaged only in lines that a status passes over.
    EXPECT_GT(answeredPastDamage, 0);
}

}  // namespace
}  // namespace keelbar::standin
