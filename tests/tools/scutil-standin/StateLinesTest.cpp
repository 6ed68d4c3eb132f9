/*
 * Checks the functions that find, read and rewrite a single configuration in the state text.
 * StateLines::find must agree with StateFormat::parse on the configuration it returns, and must
 * return nothing when the header, the delay, the ending, the wanted line or a line before it is
 * bad. An unknown entry after the wanted line does not stop it. The last test passes a line
 * through read and appendLine and compares the resulting text.
 */
#include "tools/scutil-standin/StateLines.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tools/scutil-standin/StateFormat.h"
#include "tools/scutil-standin/Validation.h"

namespace keelbar::standin {
namespace {

const std::string header = std::string(StateFormat::header) + " 1\n";
const std::string first =
    "configuration 00000001-1D2F-4A5B-9C8D-7E6F5A4B3C2D normal connected 3 10.8.0.2 Office\n";
const std::string second =
    "configuration 00000002-1d2f-4a5b-9c8d-7e6f5a4b3c2d fail connecting 2.5 10.9.0.2 "
    "Home \\\\ \\x41\n";
const std::string firstID = "00000001-1D2F-4A5B-9C8D-7E6F5A4B3C2D";
const std::string secondID = "00000002-1D2F-4A5B-9C8D-7E6F5A4B3C2D";

TEST(StandinStateLines, FindsOneConfigurationAsTheWholeReadWouldSeeIt) {
    struct Case {
        const char* what;
        std::string text;
        std::string id;
        std::size_t index;
        double delay;
    };
    // In the third case the delay line follows the wanted configuration, so find has to read on
    // past its match to get the delay. The index counts configurations from 0 and leaves out the
    // header and delay lines.
    const std::vector<Case> cases = {
        {"written in lower case", header + "delay 2\n" + first + second + "end\n", secondID, 1, 2},
        {"asked for in lower case", header + "delay 2\n" + first + second + "end\n",
         "00000001-1d2f-4a5b-9c8d-7e6f5a4b3c2d", 0, 2},
        {"the delay after it", header + first + second + "delay 0.5\nend\n", secondID, 1, 0.5},
        {"no final line feed", header + "delay 2\n" + first + second + "end", secondID, 1, 2},
    };
    for (const auto& c : cases) {
        const auto found = StateLines::find(c.text, c.id);
        ASSERT_TRUE(found) << c.what;
        EXPECT_EQ(found->index, c.index) << c.what;
        EXPECT_EQ(found->delay, c.delay) << c.what;
        const auto whole = StateFormat::parse(c.text);
        ASSERT_TRUE(whole.state) << whole.error;
        // configurationOf turns the fields that find read into the form that parse produces, with
        // the name decoded, so that the two can be compared.
        EXPECT_EQ(StateLines::configurationOf(found->configuration),
                  whole.state->configurations.at(c.index))
            << c.what;
        // Ties the index in the table to the identifier asked for, in upper case because parse
        // stores it that way.
        EXPECT_EQ(whole.state->configurations.at(c.index).id, uppercased(c.id)) << c.what;
    }
}

TEST(StandinStateLines, PassesOverLinesAfterTheOneItNeeds) {
    const auto found =
        StateLines::find(header + "delay 2\n" + first + "colour blue\nend\n", firstID);
    ASSERT_TRUE(found);
    EXPECT_EQ(found->configuration.name, "Office");
}

TEST(StandinStateLines, FindsNothingWhereItCannotTrustWhatItRead) {
    struct Case {
        const char* what;
        std::string text;
        std::string id;
    };
    const std::string delay = "delay 2\n";
    // Here the unknown entry and the blank line stand before the wanted configuration, unlike in
    // the test above. The file without a delay has a good configuration line, yet find must give
    // nothing, as its result includes the delay. In the control character case the line feed is
    // cut off first, so that the tab lands at the end of the name.
    const std::vector<Case> cases = {
        {"no such identifier", header + delay + first + "end\n", secondID},
        {"not an identifier", header + delay + first + "end\n", "Office"},
        {"empty", "", firstID},
        {"another file", "hello\nend\n", firstID},
        {"a newer format", std::string(StateFormat::header) + " 2\n" + delay + first + "end\n",
         firstID},
        {"no end line", header + delay + first + second, firstID},
        {"cut in a line", header + delay + first + second.substr(0, 40), firstID},
        {"text after the end line", header + delay + first + "end\nmore\n", firstID},
        {"the end line before it", header + delay + "end\n" + first + "end\n", firstID},
        {"its line damaged",
         header + delay + "configuration " + firstID +
             " normal dozing 0 "
             "10.8.0.2 Office\nend\n",
         firstID},
        {"a control character in its line",
         header + delay + first.substr(0, first.size() - 1) + "\t\nend\n", firstID},
        {"an unknown line before it", header + delay + "colour blue\n" + first + "end\n", firstID},
        {"a blank line before it", header + delay + "\n" + first + "end\n", firstID},
        {"no delay", header + first + second + "end\n", firstID},
        {"a bad delay", header + "delay soon\n" + first + "end\n", firstID},
        {"a second delay before it", header + delay + delay + first + "end\n", firstID},
    };
    for (const auto& c : cases) {
        EXPECT_FALSE(StateLines::find(c.text, c.id)) << c.what;
    }
}

TEST(StandinStateLines, RewritesALineKeepingHowItsFieldsWereWritten) {
    const std::string text = header + "delay 2\n" + second + "end\n";
    // Starts empty, so the ASSERT below shows whether the callback ran at all. The text has one
    // configuration, so nothing overwrites the first one read.
    std::optional<StateLines::ConfigurationText> read;
    const auto reading =
        StateLines::read(text, [&](const StateLines::ConfigurationText& c, double) { read = c; });
    ASSERT_TRUE(reading.error.empty()) << reading.error;
    ASSERT_TRUE(read);
    std::string line;
    StateLines::appendLine(line, *read, Phase::connected, 4.5);
    // The phase and start time are the new ones, and the identifier comes out in upper case. The
    // name keeps \x41, where decoding and encoding it again could have left a plain A.
    EXPECT_EQ(line, "configuration " + secondID + " fail connected 4.5 10.9.0.2 Home \\\\ \\x41\n");
}

}  // namespace
}  // namespace keelbar::standin
