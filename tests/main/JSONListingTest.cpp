/*
 * Checks the three static functions that JSON listings are made with: quoting a text, choosing the
 * word for a connection's state, and writing a time. Quoting runs as a parameterised table that
 * sets raw bytes against the exact literal. The other two loop over a table inside a single test,
 * so each check streams its input to tell which row failed.
 */
#include "main/JSONListing.h"

#include <gtest/gtest.h>

#include <limits>

namespace keelbar {
namespace {

struct QuotedCase {
    std::string text;
    // The whole literal with its enclosing quotes, so an empty text expects two quote characters.
    std::string json;
};

class JSONStrings : public ::testing::TestWithParam<QuotedCase> {};

TEST_P(JSONStrings, AreValidWhateverTheBytes) {
    EXPECT_EQ(JSONListing::quoted(GetParam().text), GetParam().json);
}

// The text with a NUL is built with its length of 7, since a plain literal would end at the first
// byte. The literal with U+2028 is split before the "b" because a hex escape takes every hex digit
// that follows it.
INSTANTIATE_TEST_SUITE_P(
    Texts, JSONStrings,
    ::testing::Values(
        QuotedCase{"", "\"\""}, QuotedCase{"Home Lab", "\"Home Lab\""},
        QuotedCase{"say \"hi\"", "\"say \\\"hi\\\"\""}, QuotedCase{"a\\b", "\"a\\\\b\""},
        QuotedCase{"/slash", "\"/slash\""}, QuotedCase{"\t\n\r", "\"\\t\\n\\r\""},
        // The other controls by number, also those JSON would let through but a terminal acts on.
        QuotedCase{std::string("\0\x01\x08\x0c\x1b\x1f\x7f", 7),
                   "\"\\u0000\\u0001\\u0008\\u000c\\u001b\\u001f\\u007f\""},
        QuotedCase{"\xc2\x85\xc2\x9b", "\"\\u0085\\u009b\""},
        QuotedCase{"a\xe2\x80\xa8"
                   "b\xe2\x80\xa9",
                   "\"a\\u2028b\\u2029\""},
        // Other characters stay as they are.
        QuotedCase{"Büro \xc2\xa0\xe2\x82\xac \xf0\x9f\x94\x92",
                   "\"Büro \xc2\xa0\xe2\x82\xac \xf0\x9f\x94\x92\""},
        // Each ill-formed subpart is one U+FFFD: a stray continuation byte, a truncated
        // sequence, an overlong form, a surrogate, a lead byte at the end.
        QuotedCase{"a\x80z", "\"a\xef\xbf\xbdz\""}, QuotedCase{"\xe2\x82z", "\"\xef\xbf\xbdz\""},
        QuotedCase{"\xc0\xaf", "\"\xef\xbf\xbd\xef\xbf\xbd\""},
        QuotedCase{"\xed\xa0\x80", "\"\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd\""},
        QuotedCase{"end\xf0", "\"end\xef\xbf\xbd\""}));

TEST(JSONStates, NameEveryStatusInOneWord) {
    struct Case {
        VPNStatus status;
        bool waiting;
        bool failed;
        std::string_view word;
    };
    // The rows fix which fact wins. Waiting beats everything, even a failure or a live connection;
    // an invalid status stays "unavailable" whether or not it failed; a failure shows only in
    // place of "disconnected".
    for (const Case& c : {Case{VPNStatus::connected, false, false, "connected"},
                          Case{VPNStatus::connecting, false, false, "connecting"},
                          Case{VPNStatus::disconnecting, false, false, "disconnecting"},
                          Case{VPNStatus::disconnected, false, false, "disconnected"},
                          Case{VPNStatus::disconnected, false, true, "failed"},
                          Case{VPNStatus::invalid, false, true, "unavailable"},
                          Case{VPNStatus::invalid, false, false, "unavailable"},
                          Case{VPNStatus::disconnected, true, true, "waiting"},
                          Case{VPNStatus::connected, true, false, "waiting"}}) {
        EXPECT_EQ(JSONListing::stateWord(c.status, c.waiting, c.failed), c.word)
            << toolWord(c.status) << " waiting " << c.waiting << " failed " << c.failed;
    }
}

TEST(JSONTimes, AreUTCToTheSecond) {
    struct Case {
        double seconds;
        std::optional<std::string> text;
    };
    // Fractions are cut, not rounded: 1'800'000'000.999 still gives 08:00:00. For the same reason
    // 253'402'300'799.5 is the last second of year 9999, while half a second later the year would
    // need five digits and there is no text. A time before 1970 gives none either, so -0.5 must
    // not be cut to 0 first.
    for (const Case& c :
         {Case{0, "1970-01-01T00:00:00Z"}, Case{1'800'000'000.999, "2027-01-15T08:00:00Z"},
          Case{951'782'400, "2000-02-29T00:00:00Z"},
          Case{253'402'300'799.5, "9999-12-31T23:59:59Z"}, Case{253'402'300'800, std::nullopt},
          Case{-0.5, std::nullopt}, Case{std::numeric_limits<double>::quiet_NaN(), std::nullopt},
          Case{std::numeric_limits<double>::infinity(), std::nullopt}}) {
        EXPECT_EQ(JSONListing::utcTime(TimePoint(Seconds(c.seconds))), c.text) << c.seconds;
    }
}

}  // namespace
}  // namespace keelbar
