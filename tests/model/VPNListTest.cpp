/*
 * Feeds literal tool output to the VPNList parsers and compares what comes back: configuration
 * lines, the address in a status block and the connect time. The rules for a single line and for
 * the address are tables, each run through one parameterised test, so a new rule is usually a new
 * row. The list tests go on from one line to a whole output, first through parseList, then through
 * the Entries iterator, and end with inputs of many megabytes. Entries hold views and not copies,
 * so the text behind a parsed or an expected entry has to live until the comparison is done.
 */
#include "model/VPNList.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/support/FakePlatform.h"

namespace keelbar {
namespace {

using testing::FakePlatform;

constexpr const char* office = "6A4E2C1B-1D2F-4A5B-9C8D-7E6F5A4B3C2D";

// One row of the table. An expected nullopt means that the line is rejected as a whole; a line
// that fits the pattern but has an unknown status word still yields an entry, marked invalid.
struct LineCase {
    const char* what;
    std::string line;
    std::optional<VPNList::Entry> expected;

    // gtest finds this operator by argument-dependent lookup when it prints a parameter, so a
    // failing row shows its description and not a dump of its bytes.
    friend std::ostream& operator<<(std::ostream& os, const LineCase& c) { return os << c.what; }
};

class ListLine : public ::testing::TestWithParam<LineCase> {};

// Comparing the optionals covers rejection, identifier, name and status in one expectation.
TEST_P(ListLine, MatchesThePatternAsAWhole) {
    EXPECT_EQ(VPNList::parseLine(GetParam().line), GetParam().expected) << GetParam().what;
}

// A std::string and not the bare pointer, because the rows join it to literals with +, which two
// char pointers can't do.
const std::string id = office;
// Brings its own blank at each end, so a row can put it straight between the identifier and the
// opening quote.
const std::string tail = " VPN (com.example.vpn) ";
// The entries view the text they were read from: what they are compared with must outlive
// the table.
const std::string lowerCaseID(36, 'a');
// The length 5 counts the A, the NUL and the three UTF-8 bytes of the replacement character;
// without it the constructor would stop at the NUL and keep only the A. The row that uses this
// text passes 13 for the same reason.
const std::string nulAndReplacement("A\0\xEF\xBF\xBD", 5);

// The rows with several quotes fix where a name ends. In "A" [ "B" [c] the first quote opens the
// name, and the rightmost bracket that has a quote and whitespace before it is [c], so the name is
// A" [ "B. In "A" [x [c] the last bracket follows an x, so the search moves left to [x, and the
// name is A.
INSTANTIATE_TEST_SUITE_P(
    Cases, ListLine,
    ::testing::Values(
        LineCase{"the tool's own layout",
                 "* (Connected)      " + id + tail +
                     "\"Office\"                   [VPN:com.example.vpn]",
                 VPNList::Entry{id, "Office", VPNStatus::connected}},
        LineCase{"an unknown status word is invalid",
                 "* (Paused) " + id + tail + "\"Office\" [VPN]",
                 VPNList::Entry{id, "Office", VPNStatus::invalid}},
        LineCase{"the status word may be empty", "* () " + id + tail + "\"Office\" [VPN]",
                 VPNList::Entry{id, "Office", VPNStatus::invalid}},
        LineCase{"status words compare with case", "* (connected) " + id + tail + "\"O\" [VPN]",
                 VPNList::Entry{id, "O", VPNStatus::invalid}},
        LineCase{"lower-case identifiers count",
                 "* (Connected) " + std::string(36, 'a') + " \"O\" [x]",
                 VPNList::Entry{lowerCaseID, "O", VPNStatus::connected}},
        LineCase{"no leading asterisk", "  (Connected) " + id + tail + "\"Office\" [VPN]",
                 std::nullopt},
        LineCase{
            "the heading line",
            "Available network connection services in the current set (*=enabled):", std::nullopt},
        LineCase{"a 35-character identifier",
                 "* (Connected) " + id.substr(1) + tail + "\"Office\" [VPN]", std::nullopt},
        LineCase{"a 37-character identifier", "* (Connected) A" + id + tail + "\"Office\" [VPN]",
                 std::nullopt},
        LineCase{"no whitespace after the asterisk", "*(Connected) " + id + tail + "\"O\" [VPN]",
                 std::nullopt},
        LineCase{"no bracketed tail", "* (Connected) " + id + tail + "\"Office\"", std::nullopt},
        LineCase{"no whitespace before the bracket",
                 "* (Connected) " + id + tail + "\"Office\"[VPN]", std::nullopt},
        LineCase{"text after the bracket", "* (Connected) " + id + tail + "\"Office\" [VPN] x",
                 std::nullopt},
        LineCase{"a closing bracket inside the brackets",
                 "* (Connected) " + id + tail + "\"Office\" [V]N]", std::nullopt},
        LineCase{"only one quote", "* (Connected) " + id + tail + "\" [VPN]", std::nullopt},
        LineCase{"the name runs to the last quote before the tail",
                 "* (Connected) " + id + tail + "\"Say \"hi\" [x]\" [VPN]",
                 VPNList::Entry{id, "Say \"hi\" [x]", VPNStatus::connected}},
        LineCase{"an empty name", "* (Disconnected) " + id + " \"\" [VPN]",
                 VPNList::Entry{id, "", VPNStatus::disconnected}},
        LineCase{"the lazy prefix stops at the first quote",
                 "* (Connected) " + id + " VPN \"a\" \"b\" [VPN]",
                 VPNList::Entry{id, "a\" \"b", VPNStatus::connected}},
        LineCase{"an opening bracket in the tail belongs to it",
                 "* (Connected) " + id + tail + "\"Office\" [a [b]",
                 VPNList::Entry{id, "Office", VPNStatus::connected}},
        LineCase{"the rightmost bracket that follows a quote wins",
                 "* (Connected) " + id + tail + "\"A\" [ \"B\" [c]",
                 VPNList::Entry{id, "A\" [ \"B", VPNStatus::connected}},
        LineCase{"a bracket that no quote precedes is skipped",
                 "* (Connected) " + id + tail + "\"A\" [x [c]",
                 VPNList::Entry{id, "A", VPNStatus::connected}},
        LineCase{"tabs, carriage return and trailing blanks are whitespace",
                 "*\t(Connected)\t" + id + "\t\"Office\"\t[VPN]\t \r",
                 VPNList::Entry{id, "Office", VPNStatus::connected}},
        // Only a line feed ends a line: the tool writes a name's carriage return as it is.
        LineCase{"the name may hold a carriage return",
                 "* (Connected) " + id + tail + "\"Off\rice\r\" [VPN]",
                 VPNList::Entry{id, "Off\rice\r", VPNStatus::connected}},
        LineCase{"and so may the text before it", "* (Connected) " + id + " x\ry \"Office\" [VPN]",
                 VPNList::Entry{id, "Office", VPNStatus::connected}},
        LineCase{"neither may cross a line feed", "* (Connected) " + id + " x\ny \"Office\" [VPN]",
                 std::nullopt},
        LineCase{"a parenthesis in the status word ends it",
                 "* (Conn)ected) " + id + tail + "\"O\" [VPN]", std::nullopt},
        LineCase{"NUL bytes and replacement characters are ordinary",
                 "* (Connected) " + id + tail + std::string("\"A\0\xEF\xBF\xBD\" [VPN]", 13),
                 VPNList::Entry{id, nulAndReplacement, VPNStatus::connected}}));

// The output holds a heading, empty lines, a line that ends in a carriage return and a last line
// without a line feed. The two Home lines both come out, because parsing doesn't merge duplicates.
TEST(ListOutput, SplitsAtLineFeedsAndKeepsOrderAndDuplicates) {
    const std::string second = "0A4E2C1B-1D2F-4A5B-9C8D-7E6F5A4B3C2D";
    const std::string output =
        "Available network connection services in the current set (*=enabled):\n"
        "* (Connected)      " +
        id +
        " VPN (x) \"Office\" [VPN:x]\n\n\n"
        "* (Disconnected)   " +
        second +
        " VPN (x) \"Home\" [VPN:x]\r\n"
        "* (Disconnected)   " +
        second + " VPN (x) \"Home\" [VPN:x]";
    const std::vector<VPNList::Entry> expected{
        {id, "Office", VPNStatus::connected},
        {second, "Home", VPNStatus::disconnected},
        {second, "Home", VPNStatus::disconnected},
    };
    EXPECT_EQ(VPNList::parseList(output), expected);
    EXPECT_TRUE(VPNList::parseList("").empty());
}

// next() steps over the heading, the empty line and the stray line by itself, so two calls reach
// both configurations.
TEST(ListOutput, EntriesComeOneAtATimeViewingTheOutput) {
    const std::string output = "heading\n\n* (Connected)      " + id +
                               " VPN (x) \"Office\" [VPN:x]\nnot a configuration\n"
                               "* (Invalid)   " +
                               id + " VPN (x) \"Lab\" [VPN:x]";
    VPNList::Entries entries(output);
    const auto first = entries.next();
    const auto second = entries.next();
    // Has to be an ASSERT: the lines below dereference both optionals, which is undefined when one
    // is empty.
    ASSERT_TRUE(first && second);
    EXPECT_EQ(*first, (VPNList::Entry{id, "Office", VPNStatus::connected}));
    EXPECT_EQ(*second, (VPNList::Entry{id, "Lab", VPNStatus::invalid}));
    // The bounds show that the views point into output itself; a copy would lie elsewhere. A view
    // may end exactly where output ends, hence the <=.
    for (const std::string_view view : {first->id, first->name, second->name}) {
        EXPECT_GE(view.data(), output.data());
        EXPECT_LE(view.data() + view.size(), output.data() + output.size());
    }
    // The end is lasting: a call after the last entry returns nothing again and doesn't start
    // over.
    EXPECT_FALSE(entries.next());
    EXPECT_FALSE(entries.next());
}

// Nothing measures time here. A parser that is quadratic or recurses per character shows up as a
// hang or a crash, not as a failed expectation.
TEST(ListOutput, HugeInputsParseInLinearTime) {
    // A single 10 MB line would overflow a backtracking matcher's stack.
    const std::string name(10'000'000, 'n');
    const std::string line = "* (Connected) " + id + " \"" + name + "\" [VPN]";
    const auto entries = VPNList::parseList(line);
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].name.size(), name.size());

    // Quotes and brackets everywhere: every candidate is looked at once.
    std::string tricky = "* (Connected) " + id + " ";
    // The first quote opens the name and the last quote before the final bracket closes it, so the
    // 3 MB between them make one entry.
    for (int i = 0; i < 1'000'000; ++i) tricky += "\" [";
    tricky += "]";
    EXPECT_EQ(VPNList::parseList(tricky).size(), 1u);

    std::string many;
    // Growth in the number of lines instead of their length: if taking off one line cost time in
    // proportion to the rest, this would become quadratic.
    for (int i = 0; i < 1'000'000; ++i) many += "* (Connected) " + id + " \"n\" [v]\n";
    EXPECT_EQ(VPNList::parseList(many).size(), 1'000'000u);
}

// Unlike in LineCase, the expected value owns its text, so a row can use a literal or a temporary
// without thought for its lifetime.
struct AddressCase {
    const char* what;
    std::string output;
    std::optional<std::string> expected;

    friend std::ostream& operator<<(std::ostream& os, const AddressCase& c) { return os << c.what; }
};

class StatusAddress : public ::testing::TestWithParam<AddressCase> {};

TEST_P(StatusAddress, IsTheFirstElementOfTheFirstIPv4Addresses) {
    EXPECT_EQ(VPNList::parseAddress(GetParam().output), GetParam().expected) << GetParam().what;
}

// The address is a run of digits and dots that isn't checked further: 1.2a gives 1.2. Addresses
// has to come first inside the IPv4 dictionary, so a Router before it means no match. A dictionary
// that doesn't fit doesn't end the search, which goes on to the next one and finds 9.9.9.9.
// Several rows leave their braces open, so nothing after the address is needed.
INSTANTIATE_TEST_SUITE_P(
    Cases, StatusAddress,
    ::testing::Values(
        AddressCase{"the tool's layout", testing::connectedStatus("10.8.0.2", 5), "10.8.0.2"},
        AddressCase{"no whitespace at all",
                    "IPv4 : <dictionary> {Addresses : <array> {0 : 1.2.3.4}", "1.2.3.4"},
        AddressCase{"dots and digits only",
                    "IPv4 : <dictionary> {\n Addresses : <array> {\n 0 : 1.2a", "1.2"},
        AddressCase{
            "Addresses is not the first entry",
            "IPv4 : <dictionary> {\n  Router : 1.1.1.1\n  Addresses : <array> {\n  0 : 1.2.3.4",
            std::nullopt},
        AddressCase{"the element is not numbered 0",
                    "IPv4 : <dictionary> {\n  Addresses : <array> {\n  1 : 1.2.3.4", std::nullopt},
        AddressCase{"no IPv4 block", "Connected\nExtended Status <dictionary> {\n}\n",
                    std::nullopt},
        AddressCase{
            "a later dictionary counts when the first does not match",
            "IPv4 : <dictionary> {\n}\nIPv4 : <dictionary> {\nAddresses : <array> {\n0 : 9.9.9.9",
            "9.9.9.9"},
        AddressCase{"an empty address does not match",
                    "IPv4 : <dictionary> {\nAddresses : <array> {\n0 : \n", std::nullopt},
        AddressCase{"empty output", "", std::nullopt}));

// A label whose value doesn't begin with a digit is passed over, so x and then 77 give 77. Digits
// end at the first other character, so 12abc gives 12. The blank before the colon is part of the
// label.
TEST(StatusConnectTime, ReadsTheFirstConnectTimeWithDigits) {
    EXPECT_EQ(VPNList::parseConnectTime(testing::connectedStatus("1.2.3.4", 1234)), 1234.0);
    EXPECT_EQ(VPNList::parseConnectTime("ConnectTime : x\nConnectTime : 77"), 77.0);
    EXPECT_EQ(VPNList::parseConnectTime("ConnectTime : 12abc"), 12.0);
    EXPECT_EQ(VPNList::parseConnectTime("ConnectTime: 12"), std::nullopt);
    EXPECT_EQ(VPNList::parseConnectTime(""), std::nullopt);
    // Past the exact integers of a double, and far past 64 bits, rounded to the nearest.
    EXPECT_EQ(VPNList::parseConnectTime("ConnectTime : 12345678901234567891"),
              12345678901234567891.0);
    // 300 nines are 1e300 less 1, and doubles of that size lie far more than 1 apart, so the
    // nearest is the one written 1e300. 400 nines exceed the largest double, about 1.8e308, and
    // must not come back as infinity.
    EXPECT_EQ(VPNList::parseConnectTime("ConnectTime : " + std::string(300, '9')), 1e300);
    // A number too large for a double is no time at all.
    EXPECT_EQ(VPNList::parseConnectTime("ConnectTime : " + std::string(400, '9')), std::nullopt);
}

}  // namespace
}  // namespace keelbar
