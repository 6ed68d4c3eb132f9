/*
 * Checks the plain listing, where a line holds a name, a status and perhaps an address, parted by
 * tabs. The tests give a ListingWriter an output that collects a string, and compare the whole
 * text once the writer is gone. Controls in names and addresses come out as escapes, so such a
 * text can add neither a field nor a line.
 */
#include "main/ListingWriter.h"

#include <gtest/gtest.h>

#include "tests/support/CaseNames.h"
#include "tests/support/StringOutput.h"

namespace keelbar {
namespace {

struct LineCase {
    const char* what;
    std::string name;
    std::string status;
    // Without a value the tab before it is left out too, so the line has two fields and not an
    // empty third.
    std::optional<std::string> address;
    std::string written;

    friend std::ostream& operator<<(std::ostream& os, const LineCase& c) { return os << c.what; }
};

class ListingLine : public ::testing::TestWithParam<LineCase> {};

// What the back end named keeps to its field; the status is the model's own text.
TEST_P(ListingLine, KeepsItsFields) {
    const LineCase& c = GetParam();
    testing::StringOutput out;
    {
        // The block ends the writer before the text is compared, so whatever it still held has
        // been written by then.
        ListingWriter listing(out);
        listing.line(c.name, c.status, c.address);
    }
    EXPECT_EQ(out.str(), c.written);
}

// The row with a NUL passes its length of 12 bytes, or the name would end after "Nul". In its
// result the name's own backslash is doubled, which keeps it apart from those that begin an
// escape; the two bytes C2 9B are one control, \x9b, and the lone FF becomes U+FFFD.
INSTANTIATE_TEST_SUITE_P(
    Table, ListingLine,
    ::testing::Values(
        LineCase{"down, without an address", "Office", "Not connected", std::nullopt,
                 "Office\tNot connected\n"},
        LineCase{"up, with its address", "Büro", "Connected · 0:03", "10.8.0.2",
                 "Büro\tConnected · 0:03\t10.8.0.2\n"},
        LineCase{"a name forging fields and a line", "Evil\tConnected\nHome\r", "Not connected",
                 std::nullopt, "Evil\\tConnected\\nHome\\r\tNot connected\n"},
        LineCase{"controls, a backslash and a broken byte",
                 std::string("Nul\0\x1b[2J\\\xc2\x9b\xff", 12), "Unavailable", std::nullopt,
                 "Nul\\x00\\x1b[2J\\\\\\x9b\xEF\xBF\xBD\tUnavailable\n"},
        LineCase{"an address with controls", "Office", "Connected", "10.8.0.2\x07\n",
                 "Office\tConnected\t10.8.0.2\\x07\\n\n"},
        LineCase{"an empty name", "", "Not connected", std::nullopt, "\tNot connected\n"}),
    testing::NamedByWhat());

// A long listing reaches the output while it is being made, whole and in order, also past a
// name longer than anything held at once.
TEST(ListingWriter, WritesALongListingAsItGoes) {
    testing::StringOutput out;
    std::string expected;
    {
        ListingWriter listing(out);
        for (int i = 0; i < 50'000; ++i) {
            const std::string name =
                i == 20'000 ? std::string(300'000, 'n') : "VPN " + std::to_string(i);
            const std::optional<std::string> address =
                i % 7 == 0 ? std::optional<std::string>("10.0.0." + std::to_string(i % 250))
                           : std::nullopt;
            listing.line(name, "Not connected", address);
            expected += name + "\tNot connected" + (address ? "\t" + *address : "") + "\n";
        }
        // Asked while the writer still lives: one that kept everything until its end would fail
        // here.
        EXPECT_FALSE(out.str().empty());
    }
    EXPECT_EQ(out.str(), expected);
}

}  // namespace
}  // namespace keelbar
