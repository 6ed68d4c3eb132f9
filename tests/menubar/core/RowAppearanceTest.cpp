/*
 * Checks how a service's state becomes the look of its menu row: switch, colours, texts, tooltip
 * and height. Each test builds a service with makeService on a fake platform, changes its fields
 * where needed and passes it to rowAppearance. The parameterised suite covers status and waiting
 * together; the tests after it cover the address, the name and the failure text. The last one
 * holds rowHeight to the height that rowAppearance reports.
 */
#include "menubar/core/RowAppearance.h"

#include <gtest/gtest.h>

#include "tests/menubar/core/ServiceStates.h"

namespace keelbar {
namespace {

const Untranslated english;

using testing::FakePlatform;
using testing::makeService;

constexpr ThemedColour green{SemanticColour::systemGreen};
constexpr ThemedColour orange{SemanticColour::systemOrange};
constexpr ThemedColour faint{SemanticColour::label, 0.1};
constexpr ThemedColour white{SemanticColour::white};
constexpr ThemedColour secondary{SemanticColour::secondaryLabel};

// One combination of status and waiting, with the switch state and the two colours it must give.
struct StateRow {
    VPNStatus status;
    bool isWaiting;
    bool switchOn;
    bool switchEnabled;
    ThemedColour badge;
    ThemedColour glyph;
};

class RowStates : public ::testing::TestWithParam<StateRow> {};

TEST_P(RowStates, SwitchAndColoursFollowStatusAndWaiting) {
    const StateRow& row = GetParam();
    FakePlatform platform;
    const auto service = makeService(platform, "Office", {row.status, row.isWaiting});
    const RowAppearance look = rowAppearance(*service, english);
    EXPECT_EQ(look.switchOn, row.switchOn);
    EXPECT_EQ(look.switchEnabled, row.switchEnabled);
    EXPECT_EQ(look.badge, row.badge);
    EXPECT_EQ(look.glyphTint, row.glyph);
    EXPECT_EQ(look.title, "Office");
    // Compared with the service's own text instead of a literal, so the row and the service must
    // agree on the wording for each state.
    EXPECT_EQ(look.subtitle, service->statusText(english));
}

// Five statuses, each without and with waiting. Waiting puts the switch on whatever the status,
// and turns disconnected and invalid from faint to orange, but connected stays green. It does not
// affect whether the switch can be used: disconnecting and invalid stay disabled either way.
INSTANTIATE_TEST_SUITE_P(
    EveryStatus, RowStates,
    ::testing::Values(StateRow{VPNStatus::connected, false, true, true, green, white},
                      StateRow{VPNStatus::connected, true, true, true, green, white},
                      StateRow{VPNStatus::connecting, false, true, true, orange, white},
                      StateRow{VPNStatus::connecting, true, true, true, orange, white},
                      StateRow{VPNStatus::disconnecting, false, false, false, orange, white},
                      StateRow{VPNStatus::disconnecting, true, true, false, orange, white},
                      StateRow{VPNStatus::disconnected, false, false, true, faint, secondary},
                      StateRow{VPNStatus::disconnected, true, true, true, orange, white},
                      StateRow{VPNStatus::invalid, false, false, false, faint, secondary},
                      StateRow{VPNStatus::invalid, true, true, false, orange, white}));

TEST(RowAppearanceAddress, AbsentAddressHidesTheLineAndKeepsTheRowCompact) {
    FakePlatform platform;
    const auto service = makeService(platform, "Home", {VPNStatus::disconnected});
    const RowAppearance look = rowAppearance(*service, english);
    EXPECT_TRUE(look.addressHidden);
    EXPECT_EQ(look.address, "");
    EXPECT_EQ(look.rowHeight, 46);
    EXPECT_EQ(look.subtitle, "Not connected");
}

// What counts is whether the optional holds a value, not how long the text is. An empty address
// still shows its line and gives 60 instead of 46.
TEST(RowAppearanceAddress, PresentAddressEvenEmptyShowsTheLineAndGrowsTheRow) {
    FakePlatform platform;
    for (const std::string address : {"10.8.0.2", ""}) {
        const auto service = makeService(platform, "Home", {VPNStatus::connected, false, address});
        const RowAppearance look = rowAppearance(*service, english);
        EXPECT_FALSE(look.addressHidden) << address;
        EXPECT_EQ(look.address, address);
        EXPECT_EQ(look.rowHeight, 60) << address;
    }
}

// The same service is looked at three times, so the look must come from its present fields and not
// from an earlier result: 46 without an address, 60 with one, then 46 again.
TEST(RowAppearanceAddress, GainingAndLosingTheAddressChangesTheHeightBothWays) {
    FakePlatform platform;
    const auto service = makeService(platform, "Home", {VPNStatus::connected});
    EXPECT_EQ(rowAppearance(*service, english).rowHeight, 46);
    service->address = "10.0.0.7";
    EXPECT_EQ(rowAppearance(*service, english).rowHeight, 60);
    service->address.reset();
    EXPECT_EQ(rowAppearance(*service, english).rowHeight, 46);
}

TEST(RowAppearanceTitle, FollowsARename) {
    FakePlatform platform;
    const auto service = makeService(platform, "Old", {});
    service->name = "New";
    EXPECT_EQ(rowAppearance(*service, english).title, "New");
}

// The tooltip joins the name, address and failure with line breaks, and has no line for a part
// that is missing. An empty address adds no line here, although it does show the address line in
// the row itself.
TEST(RowAppearanceToolTip, GivesTheFullNameThenTheAddressAndTheFailureOneALine) {
    FakePlatform platform;
    const std::string longName = "Head Office Amsterdam Datacentre Failover Tunnel Number Two";
    struct Case {
        std::optional<std::string> address;
        std::optional<std::string> failure;
        std::string toolTip;
    };
    for (const Case& c :
         {Case{std::nullopt, std::nullopt, longName},
          Case{"fd00::1234:5678:9abc:def0", std::nullopt, longName + "\nfd00::1234:5678:9abc:def0"},
          Case{"", std::nullopt, longName},
          Case{std::nullopt, "The VPN service refused the connection",
               longName + "\nThe VPN service refused the connection"},
          Case{"10.8.0.2", "Timed out", longName + "\n10.8.0.2\nTimed out"}}) {
        const auto service =
            makeService(platform, longName, {VPNStatus::connected, false, c.address});
        // ServiceState carries no failure, so it is set on the finished service.
        service->failure = c.failure;
        EXPECT_EQ(rowAppearance(*service, english).toolTip, c.toolTip);
    }
}

// The height can be asked for without building the whole look. Both ways must treat an absent, an
// empty and a filled address alike, or a row would be given a height that does not fit its
// contents.
TEST(RowAppearanceHeight, TheHeightAloneAgreesWithTheWholeLook) {
    FakePlatform platform;
    // Each entry is spelled as an optional because a braced list needs one common element type,
    // which nullopt and a string literal do not have.
    for (const std::optional<std::string>& address :
         {std::optional<std::string>(), std::optional<std::string>(""),
          std::optional<std::string>("10.8.0.2")}) {
        const auto service = makeService(platform, "Home", {VPNStatus::connected, false, address});
        EXPECT_EQ(rowHeight(*service), rowAppearance(*service, english).rowHeight);
    }
}

}  // namespace
}  // namespace keelbar
