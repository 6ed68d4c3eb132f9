#include "menubar/core/NativeMenu.h"

#include <gtest/gtest.h>

#include "menubar/core/MenuLayout.h"
#include "tests/support/FakePlatform.h"

namespace keelbar {
namespace {

const Untranslated english;

using testing::FakePlatform;
using Role = NativeMenuIDs::Role;

class NativeMenuFixture : public ::testing::Test {
  protected:
    std::shared_ptr<VPNService> service(const std::string& id, const std::string& name,
                                        VPNStatus status = VPNStatus::disconnected,
                                        std::optional<std::string> address = std::nullopt) {
        auto made = std::make_shared<VPNService>(platform.services(), id, name);
        made->status = status;
        made->address = std::move(address);
        return made;
    }
    NativeMenu build(const std::vector<std::shared_ptr<VPNService>>& services,
                     BackendState backend = {}) {
        return nativeMenu(
            menuLayout(services, true, false, english, backend, DesktopHost::linuxDesktop), ids,
            english);
    }
    // The menu in a line per item: id, then its properties.
    static std::vector<std::string> describe(const NativeMenu& menu) {
        std::vector<std::string> lines;
        for (const auto& item : menu.items) {
            std::string line = std::to_string(item.id);
            for (const auto& [name, value] : menuProperties(item)) {
                line += " " + name + "=";
                if (const auto* b = std::get_if<bool>(&value)) line += *b ? "true" : "false";
                if (const auto* i = std::get_if<std::int32_t>(&value)) line += std::to_string(*i);
                if (const auto* s = std::get_if<std::string>(&value)) line += "'" + *s + "'";
                if (const auto* k = std::get_if<std::vector<std::vector<std::string>>>(&value)) {
                    for (const auto& press : *k) {
                        line += "[";
                        for (const auto& key : press) line += key + ";";
                        line += "]";
                    }
                }
            }
            lines.push_back(line);
        }
        return lines;
    }

    FakePlatform platform;
    NativeMenuIDs ids;
};

const std::vector<std::string> commandLines{
    "200 type='separator'",
    "1 label='Show Name in Panel' toggle-type='checkmark' toggle-state=1",
    "5 label='Notify When a VPN Drops' toggle-type='checkmark' toggle-state=1",
    "2 label='Open at Login' toggle-type='checkmark' toggle-state=0",
    "3 label='VPN Settings\u2026'",
    "201 type='separator'",
    "4 label='About Keelbar'",
    "6 label='Quit Keelbar' shortcut=[Control;q;]",
};

TEST_F(NativeMenuFixture, WithoutConfigurationsHoldsTheDisabledNoticeAndTheCommands) {
    std::vector<std::string> expected{"100 label='No VPN configurations found' enabled=false"};
    expected.insert(expected.end(), commandLines.begin(), commandLines.end());
    EXPECT_EQ(describe(build({})), expected);
}

TEST_F(NativeMenuFixture, EachConfigurationSwitchesShowsItsStatusAndOffersItsAddress) {
    platform.clock.current = TimePoint(Seconds(1'800'000'042.0));
    auto office = service("office", "Office", VPNStatus::connected, "10.8.0.2");
    office->connectedSince = TimePoint(Seconds(1'800'000'000.0));
    auto lab = service("lab", "Lab_VPN", VPNStatus::disconnecting);
    auto empty = service("empty", "Empty", VPNStatus::connected, "");
    std::vector<std::string> expected{
        "1000 label='Office' toggle-type='checkmark' toggle-state=1",
        "1001 label='Connected \u00b7 0:42' enabled=false",
        "1002 label='10.8.0.2' enabled=false",
        "1003 label='Copy Address'",
        "1012 type='separator'",
        // Underscores are doubled so that the host shows them; the switch is off and cannot
        // be used while the configuration goes down, as its row's.
        "1008 label='Lab__VPN' enabled=false toggle-type='checkmark' toggle-state=0",
        "1009 label='Disconnecting\u2026' enabled=false",
        "1010 enabled=false visible=false",
        "1011 label='Copy Address' visible=false",
        "1020 type='separator'",
        "1016 label='Empty' toggle-type='checkmark' toggle-state=1",
        "1017 label='Connected' enabled=false",
        // An address that is there but empty has nothing to show or copy.
        "1018 enabled=false visible=false",
        "1019 label='Copy Address' visible=false",
    };
    expected.insert(expected.end(), commandLines.begin(), commandLines.end());
    EXPECT_EQ(describe(build({office, lab, empty})), expected);
}

TEST_F(NativeMenuFixture, NoticesStandInPlaceOfTheConfigurations) {
    const auto demo = describe(build({service("a", "A")}, {std::nullopt, true}));
    EXPECT_EQ(demo[0], "100 label='Demo configurations, not real VPNs' enabled=false");
    EXPECT_EQ(demo[1], "1000 label='A' toggle-type='checkmark' toggle-state=0");
    const auto unreachable = describe(build({service("a", "A")}, {"the tool is missing", false}));
    EXPECT_EQ(unreachable[0], "100 label='The tool is missing' enabled=false");
    EXPECT_EQ(unreachable[1], commandLines[0]);
}

TEST_F(NativeMenuFixture, AConfigurationKeepsItsNumbersWhateverComesAndGoes) {
    auto a = service("a", "A");
    auto b = service("b", "B");
    auto c = service("c", "C");
    const NativeMenu first = build({a, b, c});
    const NativeMenu second = build({c, b});
    const NativeMenu third = build({service("d", "D"), a});
    const auto toggleOf = [](const NativeMenu& menu, const std::string& name) {
        for (const auto& item : menu.items) {
            if (item.label == name && item.checkable) return item.id;
        }
        return -1;
    };
    for (const char* name : {"B", "C"}) EXPECT_EQ(toggleOf(second, name), toggleOf(first, name));
    EXPECT_EQ(toggleOf(third, "A"), toggleOf(first, "A"));
    // A configuration seen for the first time never takes the numbers of one that left.
    EXPECT_EQ(toggleOf(third, "D"), NativeMenuIDs::firstGroup + 3 * NativeMenuIDs::groupSize);
    for (const auto* menu : {&first, &second, &third}) {
        for (std::size_t i = 0; i < menu->items.size(); ++i) {
            EXPECT_EQ(menu->find(menu->items[i].id), &menu->items[i]);
        }
    }
}

TEST_F(NativeMenuFixture, ChoosingAnItemAsksForWhatItSays) {
    auto office = service("office", "Office", VPNStatus::connected, "10.8.0.2");
    auto home = service("home", "Home");
    const NativeMenu menu = build({office, home});
    using Kind = NativeMenuAction::Kind;
    const std::vector<std::pair<std::int32_t, std::optional<NativeMenuAction>>> cases{
        {1000, NativeMenuAction{Kind::toggleService, "office", MenuCommand::none}},
        {1008, NativeMenuAction{Kind::toggleService, "home", MenuCommand::none}},
        {1003, NativeMenuAction{Kind::copyAddress, "office", MenuCommand::none}},
        {1001, NativeMenuAction{}},
        {1002, NativeMenuAction{}},
        {1012, NativeMenuAction{}},
        {201, NativeMenuAction{}},
        {1, NativeMenuAction{Kind::command, "", MenuCommand::toggleShowsName}},
        {2, NativeMenuAction{Kind::command, "", MenuCommand::toggleLoginItem}},
        {3, NativeMenuAction{Kind::command, "", MenuCommand::openVPNSettings}},
        {4, NativeMenuAction{Kind::command, "", MenuCommand::showAbout}},
        {5, NativeMenuAction{Kind::command, "", MenuCommand::toggleNotifiesDrops}},
        {6, NativeMenuAction{Kind::command, "", MenuCommand::quit}},
        // Ids the menu does not hold: the root, the empty-list notice of another build, a
        // group never given, numbers past the roles and out of range.
        {0, std::nullopt},
        {100, std::nullopt},
        {1016, std::nullopt},
        {1005, std::nullopt},
        {-1, std::nullopt},
        {INT32_MAX, std::nullopt},
    };
    for (const auto& [id, expected] : cases) {
        EXPECT_EQ(nativeMenuAction(menu, ids, id), expected) << id;
    }
    // A configuration that left the list is no longer in the menu, though it keeps its numbers.
    const NativeMenu later = build({home});
    EXPECT_EQ(nativeMenuAction(later, ids, 1000), std::nullopt);
    EXPECT_EQ(nativeMenuAction(later, ids, 1008)->serviceID, "home");
}

TEST_F(NativeMenuFixture, OwnersAreKnownOnlyForGivenGroupsAndRoles) {
    ids.groupFor("a");
    EXPECT_EQ(ids.owner(1000), std::pair(std::string("a"), Role::toggle));
    EXPECT_EQ(ids.owner(1004), std::pair(std::string("a"), Role::separator));
    for (const std::int32_t id : {999, 1005, 1007, 1008, -5, INT32_MAX, INT32_MIN}) {
        EXPECT_EQ(ids.owner(id), std::nullopt) << id;
    }
}

TEST_F(NativeMenuFixture, OnceEveryGroupIsTakenNewConfigurationsAreLeftOut) {
    NativeMenuIDs small(2);
    EXPECT_EQ(small.groupFor("a"), 1000);
    EXPECT_EQ(small.groupFor("b"), 1008);
    EXPECT_EQ(small.groupFor("c"), std::nullopt);
    EXPECT_EQ(small.groupFor("a"), 1000);
    const NativeMenu menu = nativeMenu(
        menuLayout({service("a", "A"), service("c", "C"), service("b", "B")}, true, false, english),
        small, english);
    std::vector<std::string> toggles;
    for (const auto& item : menu.items) {
        if (item.id >= NativeMenuIDs::firstGroup && item.checkable) toggles.push_back(item.label);
    }
    EXPECT_EQ(toggles, (std::vector<std::string>{"A", "B"}));
    // The last id of the last group still fits.
    static_assert(std::int64_t{NativeMenuIDs::firstGroup} +
                      std::int64_t{NativeMenuIDs::maximumGroups} * NativeMenuIDs::groupSize <=
                  std::int64_t{INT32_MAX} + 1);
}

}  // namespace
}  // namespace keelbar
