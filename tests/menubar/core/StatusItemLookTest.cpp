/*
 * Checks how a list of VPN services is reduced to one look: symbol, colour, title and tooltip. One
 * parameterised test builds the services of each table row on a fake platform and compares the
 * result field by field. A switch in progress outranks a connection for symbol and colour, while
 * title and tooltip go by the connected services. A separate test passes a failure text, which
 * overrides the services altogether.
 */
#include "menubar/core/StatusItemLook.h"

#include <gtest/gtest.h>

#include "tests/menubar/core/ServiceStates.h"

namespace keelbar {
namespace {

const Untranslated english;

using testing::FakePlatform;
using testing::makeService;
using testing::ServiceState;

struct LookCase {
    const char* what;
    // Order matters, as connected names are joined in it: A connected, Idle disconnected and B
    // connected give "A, B".
    std::vector<std::pair<std::string, ServiceState>> services;
    // Affects the title alone: with Office connected, false empties the title but the tooltip
    // still names Office.
    bool showsName;
    Symbol symbol;
    std::optional<SemanticColour> colour;
    std::string title;
    std::string toolTip;
};

class StatusItemLooks : public ::testing::TestWithParam<LookCase> {};

TEST_P(StatusItemLooks, FirstMatchingStateWins) {
    const LookCase& c = GetParam();
    // Declared before the services, which are made from it, so that it is destroyed after them.
    FakePlatform platform;
    std::vector<std::shared_ptr<VPNService>> services;
    for (const auto& [name, state] : c.services) {
        services.push_back(makeService(platform, name, state));
    }
    const StatusItemLook look = statusItemLook(services, c.showsName, english);
    EXPECT_EQ(look.symbol, c.symbol) << c.what;
    EXPECT_EQ(look.paletteColour, c.colour) << c.what;
    // Ties two fields together: a look without a colour of its own must follow the panel's, and
    // one with a colour must not.
    EXPECT_EQ(look.followsPanelColour, !c.colour.has_value()) << c.what;
    EXPECT_EQ(look.title, c.title) << c.what;
    EXPECT_EQ(look.toolTip, c.toolTip) << c.what;
    EXPECT_EQ(look.accessibilityDescription, "VPN");
}

const auto connected = ServiceState{VPNStatus::connected};
const auto disconnected = ServiceState{VPNStatus::disconnected};

// Rows may match several states at once: with Office connected and Home connecting, the busy
// symbol and orange win while Office stays in the title. A service that is disconnected but
// waiting counts as busy too. An invalid one counts as not connected, so it leaves the plain
// shield.
INSTANTIATE_TEST_SUITE_P(
    States, StatusItemLooks,
    ::testing::Values(
        LookCase{"no services", {}, true, Symbol::shield, std::nullopt, "", "VPN not connected"},
        LookCase{"one connected",
                 {{"Office", connected}},
                 true,
                 Symbol::lockShieldFill,
                 SemanticColour::systemGreen,
                 "Office",
                 "VPN connected: Office"},
        LookCase{"names off",
                 {{"Office", connected}},
                 false,
                 Symbol::lockShieldFill,
                 SemanticColour::systemGreen,
                 "",
                 "VPN connected: Office"},
        LookCase{"two connected in list order",
                 {{"A", connected}, {"Idle", disconnected}, {"B", connected}},
                 true,
                 Symbol::lockShieldFill,
                 SemanticColour::systemGreen,
                 "A, B",
                 "VPN connected: A, B"},
        LookCase{"busy beats connected",
                 {{"Office", connected}, {"Home", {VPNStatus::connecting}}},
                 true,
                 Symbol::shieldLeftHalfFilled,
                 SemanticColour::systemOrange,
                 "Office",
                 "VPN connected: Office"},
        LookCase{"waiting while disconnected",
                 {{"Home", {VPNStatus::disconnected, true}}},
                 true,
                 Symbol::shieldLeftHalfFilled,
                 SemanticColour::systemOrange,
                 "",
                 "VPN not connected"},
        LookCase{"disconnecting",
                 {{"Home", {VPNStatus::disconnecting}}},
                 true,
                 Symbol::shieldLeftHalfFilled,
                 SemanticColour::systemOrange,
                 "",
                 "VPN not connected"},
        LookCase{"nothing up",
                 {{"Home", disconnected}, {"Lab", {VPNStatus::invalid}}},
                 true,
                 Symbol::shield,
                 std::nullopt,
                 "",
                 "VPN not connected"}));

TEST(StatusItemLookUnreachable, ClaimsNothingAndSaysWhyInTheTooltip) {
    FakePlatform platform;
    // Even services still marked up and switching: an unreachable back end outranks them.
    const std::vector services{makeService(platform, "Office", {VPNStatus::connected}),
                               makeService(platform, "Home", {VPNStatus::connecting})};
    const StatusItemLook look =
        statusItemLook(services, true, english, "NetworkManager did not answer within 2 s");
    EXPECT_EQ(look.symbol, Symbol::questionShield);
    EXPECT_FALSE(look.paletteColour);
    EXPECT_EQ(look.title, "");
    EXPECT_EQ(look.toolTip, "NetworkManager did not answer within 2 s");
    // A failure must stay distinguishable from an empty service list, which gives the plain shield
    // and "VPN not connected".
    EXPECT_NE(look, statusItemLook({}, true, english));
}

}  // namespace
}  // namespace keelbar
