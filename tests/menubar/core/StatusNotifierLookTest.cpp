/*
 * Checks the step from the status item's look to the one handed to a status notifier, and which
 * change signals follow when that look changes. Services first go through statusItemLook and its
 * result through statusNotifierLook, so the table exercises both steps together. The other tests
 * cover the icon name of each symbol in both styles, and compare a look with altered copies of
 * itself.
 */
#include "menubar/core/StatusNotifierLook.h"

#include <gtest/gtest.h>

#include <tuple>

#include "tests/menubar/core/ServiceStates.h"

namespace keelbar {
namespace {

const Untranslated english;

using testing::FakePlatform;
using testing::makeService;

struct Case {
    std::vector<testing::ServiceState> states;
    bool showsName;
    std::string iconName;
    std::optional<SemanticColour> colour;
    std::string label;
    std::string toolTip;
};

TEST(StatusNotifierLook, FollowsTheStatusItemsLook) {
    const std::vector<Case> cases{
        {{}, true, "app.keelbar.keelbar-shield", std::nullopt, "", "VPN not connected"},
        {{VPNStatus::connected},
         true,
         "app.keelbar.keelbar-shield-connected",
         SemanticColour::systemGreen,
         "Office",
         "VPN connected: Office"},
        {{VPNStatus::connected},
         false,
         "app.keelbar.keelbar-shield-connected",
         SemanticColour::systemGreen,
         "",
         "VPN connected: Office"},
        // A switch in progress outranks the connection; the label still names it.
        {{VPNStatus::connected, VPNStatus::connecting},
         true,
         "app.keelbar.keelbar-shield-switching",
         SemanticColour::systemOrange,
         "Office",
         "VPN connected: Office"},
        {{VPNStatus::disconnected, {VPNStatus::disconnected, true}},
         true,
         "app.keelbar.keelbar-shield-switching",
         SemanticColour::systemOrange,
         "",
         "VPN not connected"},
    };
    for (const auto& c : cases) {
        FakePlatform platform;
        std::vector<std::shared_ptr<VPNService>> services;
        // Names go by position: the first state belongs to Office, the second to Home Lab. A row
        // with a third state needs a third name here.
        const char* names[] = {"Office", "Home Lab"};
        for (std::size_t i = 0; i < c.states.size(); ++i) {
            services.push_back(makeService(platform, names[i], c.states[i]));
        }
        const StatusItemLook item = statusItemLook(services, c.showsName, english);
        // The second argument is the base that the symbol's suffix is added to: a switch in
        // progress turns it into "app.keelbar.keelbar-shield-switching".
        const StatusNotifierLook look = statusNotifierLook(item, "app.keelbar.keelbar");
        EXPECT_EQ(look.iconName, c.iconName);
        EXPECT_EQ(look.symbol, item.symbol);
        EXPECT_EQ(look.colour, c.colour);
        EXPECT_EQ(look.label, c.label);
        // The guide has no column of its own because it must equal the label, including when names
        // are off and both are empty.
        EXPECT_EQ(look.labelGuide, c.label);
        EXPECT_EQ(look.toolTip, c.toolTip);
        // These three do not depend on the services: the status stays "Active" even with nothing
        // connected.
        EXPECT_EQ(look.id, "keelbar");
        EXPECT_EQ(look.title, "Keelbar");
        EXPECT_EQ(look.status, "Active");
    }
}

TEST(StatusNotifierLook, EverySymbolHasAThemedIconOfItsOwnInEitherStyle) {
    const std::vector<std::tuple<Symbol, std::string>> cases{
        {Symbol::shield, "app.keelbar.keelbar-shield"},
        {Symbol::shieldLeftHalfFilled, "app.keelbar.keelbar-shield-switching"},
        {Symbol::lockShieldFill, "app.keelbar.keelbar-shield-connected"},
        {Symbol::questionShield, "app.keelbar.keelbar-shield-unknown"},
    };
    for (const auto& [symbol, name] : cases) {
        EXPECT_EQ(themedIconName(symbol, "app.keelbar.keelbar"), name);
        // The symbolic style appends to the full name, so lockShieldFill gives
        // "app.keelbar.keelbar-shield-connected-symbolic".
        EXPECT_EQ(themedIconName(symbol, "app.keelbar.keelbar", IconStyle::symbolic),
                  name + "-symbolic");
    }
}

TEST(StatusNotifierLook, SignalsOnlyWhatChanged) {
    StatusItemLook idle;
    idle.symbol = Symbol::shield;
    idle.toolTip = "VPN not connected";
    const StatusNotifierLook before = statusNotifierLook(idle, "app.keelbar.keelbar");
    struct Change {
        const char* what;
        std::function<void(StatusNotifierLook&)> change;
        // The flags stand for title, icon, tooltip, status and label, in that order, and those
        // left out are false: {false, true} means the icon alone.
        StatusNotifierSignals expected;
    };
    const std::vector<Change> changes{
        {"nothing", [](auto&) {}, {}},
        {"icon",
         [](auto& l) { l.iconName = "app.keelbar.keelbar-shield-connected"; },
         {false, true}},
        {"colour only", [](auto& l) { l.colour = SemanticColour::systemGreen; }, {false, true}},
        {"tooltip", [](auto& l) { l.toolTip = "VPN connected: Office"; }, {false, false, true}},
        {"status", [](auto& l) { l.status = "NeedsAttention"; }, {false, false, false, true}},
        {"label", [](auto& l) { l.label = "Office"; }, {false, false, false, false, true}},
        {"guide", [](auto& l) { l.labelGuide = "Office"; }, {false, false, false, false, true}},
        {"title", [](auto& l) { l.title = "Other"; }, {true}},
        {"connected with name",
         [](auto& l) {
             // Five fields change here but three flags are expected: icon, tooltip and label.
             // Label and guide share one flag, just as icon name and colour do in the rows above.
             l.iconName = "app.keelbar.keelbar-shield-connected";
             l.symbol = Symbol::lockShieldFill;
             l.toolTip = "VPN connected: Office";
             l.label = l.labelGuide = "Office";
         },
         {false, true, true, false, true}},
    };
    for (const auto& c : changes) {
        // Starting again from a copy of the same look keeps one row's change out of the next.
        StatusNotifierLook after = before;
        c.change(after);
        EXPECT_EQ(signalsFor(before, after), c.expected) << c.what;
    }
}

}  // namespace
}  // namespace keelbar
