/*
 * Checks the flat, numbered menu that nativeMenu makes from the entries of menuLayout, with ids
 * handed out by NativeMenuIDs. The fixture keeps one id table per test, so a second build in a
 * test meets the numbers of the first; tests that need numbering from 1000 in each case replace
 * the table. Small menus are compared as text through describe, large ones through walk, which
 * gathers figures about levels, order and reach. The remaining tests cover the way back from a
 * chosen id to an action, the id table by itself, and the tree lookups of NativeMenu.
 */
#include "menubar/core/NativeMenu.h"

#include <gtest/gtest.h>

#include <map>
#include <set>

#include "menubar/core/MenuLayout.h"
#include "tests/support/FakePlatform.h"

namespace keelbar {
namespace {

const Untranslated english;

using testing::FakePlatform;
using Role = NativeMenuIDs::Role;
using Limits = NativeMenuLimits;

// The fixed id of the "More VPNs" submenu, which exists only when the configurations do not all
// fit at the top level.
constexpr std::int32_t moreID = 300;

// A configuration as a case sets it up.
struct Configuration {
    // Not explicit and with defaults, so a table row can be as short as {"Home"} and name further
    // values only as far as it needs them.
    Configuration(std::string n, VPNStatus s = VPNStatus::disconnected,
                  std::optional<std::string> a = std::nullopt,
                  std::optional<std::string> f = std::nullopt, bool failed = false)
        : name(std::move(n)),
          status(s),
          address(std::move(a)),
          failure(std::move(f)),
          failedToStart(failed) {}

    std::string name;
    VPNStatus status;
    // Absent and empty are different inputs here. A case below passes an empty address to a
    // connected configuration and expects its address lines to stay hidden.
    std::optional<std::string> address;
    std::optional<std::string> failure;
    // Goes into lastAttemptFailed, separately from the failure text: a refused stop has a reason
    // but is no failed start.
    bool failedToStart;
};

// GoogleTest makes a new fixture for each test, so numbering starts afresh there and goes on
// across the builds within one test.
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
    std::vector<std::shared_ptr<VPNService>> servicesOf(
        const std::vector<Configuration>& configurations) {
        std::vector<std::shared_ptr<VPNService>> made;
        for (const Configuration& configuration : configurations) {
            // The name doubles as the service id, so names within one case must differ or two
            // configurations would share their numbers.
            made.push_back(service(configuration.name, configuration.name, configuration.status,
                                   configuration.address));
            made.back()->failure = configuration.failure;
            made.back()->lastAttemptFailed = configuration.failedToStart;
        }
        return made;
    }
    NativeMenu build(const std::vector<std::shared_ptr<VPNService>>& services,
                     BackendState backend = {}) {
        // Names shown and login off, on a Linux host: this is where the states and the wording in
        // commandLines come from.
        return nativeMenu(
            menuLayout(services, true, false, english, backend, DesktopHost::linuxDesktop), ids,
            english);
    }
    static std::string describe(const NativeMenuItem& item) {
        std::string line = std::to_string(item.id);
        for (const auto& [name, value] : menuProperties(item)) {
            line += " " + name + "=";
            // The value holds one alternative at a time, so exactly one of these three adds text.
            if (const auto* b = std::get_if<bool>(&value)) line += *b ? "true" : "false";
            if (const auto* i = std::get_if<std::int32_t>(&value)) line += std::to_string(*i);
            if (const auto* s = std::get_if<std::string>(&value)) line += "'" + *s + "'";
        }
        return line;
    }
    // The menu in a line per item, walked from the root in order: id, then its properties,
    // indented by two spaces for each submenu it is in.
    static std::vector<std::string> describe(const NativeMenu& menu,
                                             std::int32_t parent = NativeMenu::rootID,
                                             const std::string& indent = "") {
        std::vector<std::string> lines;
        for (const NativeMenuItem& item : menu.children(parent)) {
            // Checks the parent stored in the item against the one it was listed under.
            EXPECT_EQ(item.parent, parent) << item.id;
            lines.push_back(indent + describe(item));
            // Called for plain items as well. They have no children, so the result is empty and
            // the recursion ends there.
            for (auto& line : describe(menu, item.id, indent + "  ")) lines.push_back(line);
        }
        return lines;
    }
    // The lines of the configurations only: the top level's up to the commands' separator.
    static std::vector<std::string> configurationLines(const NativeMenu& menu) {
        auto lines = describe(menu);
        // Lines inside submenus are indented and so cannot match. Without the separator nothing
        // would be erased.
        lines.erase(std::find(lines.begin(), lines.end(), "200 type='separator'"), lines.end());
        return lines;
    }

    // Tests set its clock to fix the connected time, and it provides the services that new
    // configurations are built on.
    FakePlatform platform;
    // Shared by the builds of a test. Replacing it restarts the numbering at 1000.
    NativeMenuIDs ids;
};

// The ids belong to the commands and not to their position: Notify is 5 although it stands between
// 1 and 2. Separators count from 200.
const std::vector<std::string> commandLines{
    "200 type='separator'",
    "1 label='Show Name in Panel' toggle-type='checkmark' toggle-state=1",
    "5 label='Notify When a VPN Drops' toggle-type='checkmark' toggle-state=1",
    "2 label='Open at Login' toggle-type='checkmark' toggle-state=0",
    "3 label='VPN Settings\u2026'",
    "201 type='separator'",
    "4 label='About Keelbar'",
    // No shortcut: hosts show it but do not act on it.
    "6 label='Quit Keelbar'",
};

TEST_F(NativeMenuFixture, WithoutConfigurationsHoldsTheDisabledNoticeAndTheCommands) {
    std::vector<std::string> expected{"100 label='No VPN configurations found' enabled=false"};
    expected.insert(expected.end(), commandLines.begin(), commandLines.end());
    EXPECT_EQ(describe(build({})), expected);
}

TEST_F(NativeMenuFixture, EachConfigurationIsOneItemThatShowsWhatItsRowShows) {
    // Forty-two seconds after the connectedSince set further down, which is the 0:42 in the
    // labels.
    platform.clock.current = TimePoint(Seconds(1'800'000'042.0));
    const std::string refused = "The VPN service refused the connection";
    struct Case {
        const char* what;
        std::vector<Configuration> configurations;
        std::vector<std::string> lines;
    };
    // Numbers run on through the lines of a case: a connected configuration takes 1000 for its
    // switch, 1001 for the address and 1002 for the copy item, so a failure after them gets 1003.
    // The address lines exist, hidden, while a connection comes up, so the arrival of the address
    // changes properties and not the layout.
    const std::vector<Case> cases{
        {"connected, with its time, its address and the item that copies it",
         {{"Office", VPNStatus::connected, "10.8.0.2"}},
         {"1000 label='Office \u2014 Connected \u00b7 0:42' toggle-type='checkmark' toggle-state=1",
          "1001 label='10.8.0.2' enabled=false", "1002 label='Copy Address'"}},
        {"coming up: the address lines wait hidden",
         {{"Office", VPNStatus::connecting}},
         {"1000 label='Office \u2014 Connecting\u2026' toggle-type='checkmark' toggle-state=1",
          "1001 enabled=false visible=false", "1002 label='Copy Address' visible=false"}},
        {"an address that is there but empty has nothing to show or copy",
         {{"Empty", VPNStatus::connected, ""}},
         {"1000 label='Empty \u2014 Connected \u00b7 0:42' toggle-type='checkmark' toggle-state=1",
          "1001 enabled=false visible=false", "1002 label='Copy Address' visible=false"}},
        // Underscores are doubled so that the host shows them; the switch is off and cannot be
        // used while the configuration goes down, as its row's.
        {"going down",
         {{"Lab_VPN", VPNStatus::disconnecting}},
         {"1000 label='Lab__VPN \u2014 Disconnecting\u2026' enabled=false "
          "toggle-type='checkmark' toggle-state=0"}},
        {"a start that failed, with the reason below",
         {{"Home", VPNStatus::disconnected, std::nullopt, refused, true}},
         {"1000 label='Home \u2014 Couldn\u2019t connect' toggle-type='checkmark' toggle-state=0",
          "1001 label='" + refused + "' enabled=false"}},
        {"a stop that was refused: the address, then the reason",
         {{"Office", VPNStatus::connected, "10.8.0.2", "Not allowed"}},
         {"1000 label='Office \u2014 Connected \u00b7 0:42' toggle-type='checkmark' toggle-state=1",
          "1001 label='10.8.0.2' enabled=false", "1002 label='Copy Address'",
          "1003 label='Not allowed' enabled=false"}},
        {"unavailable",
         {{"Gone", VPNStatus::invalid}},
         {"1000 label='Gone \u2014 Unavailable' enabled=false toggle-type='checkmark' "
          "toggle-state=0"}},
        {"the address under the connected one only, no separators between them",
         {{"Home"}, {"Office", VPNStatus::connected, "10.8.0.2"}, {"Travel", VPNStatus::invalid}},
         {"1000 label='Home \u2014 Not connected' toggle-type='checkmark' toggle-state=0",
          "1001 label='Office \u2014 Connected \u00b7 0:42' toggle-type='checkmark' toggle-state=1",
          "1002 label='10.8.0.2' enabled=false", "1003 label='Copy Address'",
          "1004 label='Travel \u2014 Unavailable' enabled=false toggle-type='checkmark' "
          "toggle-state=0"}},
    };
    for (const Case& c : cases) {
        // A new table, so that the numbers in each case start at 1000 whatever ran before.
        ids = NativeMenuIDs();
        auto services = servicesOf(c.configurations);
        for (auto& made : services) {
            // Only a connected configuration shows a time, so only it needs a start.
            if (made->status == VPNStatus::connected) {
                made->connectedSince = TimePoint(Seconds(1'800'000'000.0));
            }
        }
        const NativeMenu menu = build(services);
        EXPECT_EQ(configurationLines(menu), c.lines) << c.what;
        const auto all = describe(menu);
        // Compared from the back, so it does not matter how many configuration lines come first.
        EXPECT_TRUE(std::equal(commandLines.rbegin(), commandLines.rend(), all.rbegin())) << c.what;
    }
}

TEST_F(NativeMenuFixture, NoticesStandInPlaceOfTheConfigurations) {
    const auto demo = describe(build({service("a", "A")}, {std::nullopt, true}));
    EXPECT_EQ(demo[0], "100 label='Demo configurations, not real VPNs' enabled=false");
    // In the demo the rows stay, below the notice.
    EXPECT_EQ(demo[1],
              "1000 label='A \u2014 Not connected' toggle-type='checkmark' toggle-state=0");
    const auto unreachable = describe(build({service("a", "A")}, {"the tool is missing", false}));
    EXPECT_EQ(unreachable[0], "100 label='The tool is missing' enabled=false");
    // The separator follows the notice at once, so the service that was passed in has no item.
    EXPECT_EQ(unreachable[1], commandLines[0]);
}

// What a walk of the whole menu finds.
struct Walk {
    // Each configuration's items that switch it, by service id, with their parents.
    std::map<std::string, std::vector<std::int32_t>> toggleParents;
    // The configurations in the order the walk meets them, the top level's after the others.
    std::vector<std::string> order;
    // Kept apart from the submenus' order because the top level may also hold configurations from
    // far down the list, which would break up a single sequence.
    std::vector<std::string> topOrder;
    std::size_t largestLevel = 0;
    // The top level is 0, the content of "More VPNs" 1, and the groups inside it 2 or more.
    std::size_t deepest = 0;
    std::set<MenuCommand> topCommands;
    // Expected to stay empty: commands belong to the top level alone.
    std::set<MenuCommand> otherCommands;
};

// Goes depth first through the menu and adds to found, so the caller passes an empty Walk and
// reads it afterwards. It also checks on the way that submenus are filled and titled correctly.
void walk(const NativeMenu& menu, const NativeMenuIDs& ids, std::int32_t parent, std::size_t depth,
          Walk& found) {
    const auto children = menu.children(parent);
    // Hidden items count too, since they are children like the others and may become visible
    // later.
    found.largestLevel = std::max(found.largestLevel, children.size());
    found.deepest = std::max(found.deepest, depth);
    for (const NativeMenuItem& item : children) {
        if (item.command != MenuCommand::none) {
            (parent == NativeMenu::rootID ? found.topCommands : found.otherCommands)
                .insert(item.command);
        }
        // Address, copy and failure items have an owner as well. Taking only the switch counts a
        // configuration once per place.
        if (const auto owner = ids.owner(item.id); owner && owner->second == Role::toggle) {
            found.toggleParents[owner->first].push_back(parent);
            (parent == NativeMenu::rootID ? found.topOrder : found.order).push_back(owner->first);
        }
        // Both directions: no submenu may be empty, and a plain item may not have children.
        EXPECT_EQ(item.submenu, !menu.children(item.id).empty()) << item.id;
        if (item.submenu) {
            // A group is titled by the first and the last name it holds.
            const NativeMenuItem* first = &menu.children(item.id).front();
            while (first->submenu) first = &menu.children(first->id).front();
            // Groups can be nested, so both ends are followed down to a configuration. A group
            // from VPN 13 to VPN 24 must carry both names, joined by an en dash.
            const NativeMenuItem* last = &menu.children(item.id).back();
            while (last->submenu) last = &menu.children(last->id).back();
            const auto nameOf = [](const NativeMenuItem& toggle) {
                // A label is the name, a spaced em dash and the state; cutting at the dash leaves
                // the name.
                return toggle.label.substr(0, toggle.label.find(" \u2014 "));
            };
            // "More VPNs" has a fixed title, so the rule for groups does not apply to it.
            if (item.id != moreID) {
                // The two pointers are equal when the group holds a single configuration, and then
                // the name appears once.
                EXPECT_EQ(item.label, first == last ? nameOf(*first)
                                                    : nameOf(*first) + " \u2013 " + nameOf(*last));
            }
            walk(menu, ids, item.id, depth + 1, found);
        }
    }
}

TEST_F(NativeMenuFixture, EveryLevelFitsTheScreenAndReachesEveryConfigurationOnce) {
    struct Case {
        std::size_t count;
        std::optional<std::size_t> connected;
        std::vector<std::size_t> failed;
        // The configurations past the top level's cut that it shows all the same.
        std::vector<std::size_t> pinned;
        bool submenu;
    };
    // Eleven configurations fit even with the last one connected; twelve do not. In the case of 15
    // the failed one, index 3, lies before the cut and is therefore not listed as pinned. With
    // 10000, index 20 is pinned but 5000 is not, as the lines have run out by then.
    const std::vector<Case> cases{
        {1, 0, {}, {}, false},
        {11, 10, {}, {}, false},
        {12, 11, {}, {11}, true},
        {15, 14, {3}, {14}, true},
        {16, std::nullopt, {15}, {15}, true},
        {300, 150, {299}, {150, 299}, true},
        // The lines for those past the cut are taken: the one switching first, then the
        // failed ones in list order while they fit.
        {10000, 9999, {5000, 20}, {20, 9999}, true},
        {10000, 9000, {}, {9000}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.count);
        // Each case gets its own numbering, because the services of different sizes would
        // otherwise share entries of the table.
        ids = NativeMenuIDs();
        const auto services = platform.disconnectedServices(c.count);
        if (c.connected) {
            services[*c.connected]->status = VPNStatus::connected;
            services[*c.connected]->address = "10.8.0.2";
        }
        for (const std::size_t i : c.failed) services[i]->failure = "Timed out";
        const NativeMenu menu = build(services);
        Walk found;
        walk(menu, ids, NativeMenu::rootID, 0, found);

        EXPECT_LE(found.largestLevel, Limits::itemsPerLevel);
        std::set<MenuCommand> commands;
        // Only the commands are taken from this layout, so its wording for the default host does
        // not matter.
        for (const MenuEntry& entry : menuLayout(services, true, false, english)) {
            if (entry.command != MenuCommand::none) commands.insert(entry.command);
        }
        EXPECT_EQ(found.topCommands, commands);
        EXPECT_TRUE(found.otherCommands.empty());
        EXPECT_EQ(menu.find(moreID) != nullptr, c.submenu);
        // Together with the next check this means that no configuration is missing and none is
        // listed twice.
        ASSERT_EQ(found.toggleParents.size(), c.count);
        for (const auto& [id, parents] : found.toggleParents) EXPECT_EQ(parents.size(), 1u) << id;
        // The top level in list order, the submenus too, and together every configuration.
        std::vector<std::string> top = found.topOrder;
        for (const std::size_t i : c.pinned) {
            const auto at = std::find(top.begin(), top.end(), services[i]->id());
            ASSERT_NE(at, top.end()) << i;
            // With the pinned ones taken out, what is left of the top level must be the unbroken
            // start of the list.
            top.erase(at);
        }
        for (std::size_t i = 0; i < top.size(); ++i) EXPECT_EQ(top[i], services[i]->id());
        std::vector<std::string> rest;
        // Starts where that unbroken part ends and skips the pinned ones, which gives the
        // configurations the submenus must hold, in list order.
        for (std::size_t i = top.size(); i < c.count; ++i) {
            if (std::find(c.pinned.begin(), c.pinned.end(), i) == c.pinned.end()) {
                rest.push_back(services[i]->id());
            }
        }
        EXPECT_EQ(found.order, rest);
        if (c.count >= 300) {
            // Too many for one submenu level, so there must be groups inside "More VPNs".
            EXPECT_GE(found.deepest, 2u);
        }
        // The connected one shows its address at the top level, the failed ones their reason.
        const auto itemOf = [&](std::size_t i, Role role) {
            // Asks for the number under the root, so an item that exists only inside a group is
            // not found and the result is null.
            return menu.find(ids.itemFor(services[i]->id(), role, NativeMenu::rootID).value());
        };
        if (c.connected) {
            ASSERT_NE(itemOf(*c.connected, Role::address), nullptr);
            EXPECT_EQ(itemOf(*c.connected, Role::address)->label, "10.8.0.2");
            EXPECT_TRUE(itemOf(*c.connected, Role::copyAddress)->visible);
        }
        for (const std::size_t i : c.pinned) {
            // Failed configurations that are not pinned are passed over, since they need not have
            // a line at the top level.
            if (std::find(c.failed.begin(), c.failed.end(), i) != c.failed.end()) {
                ASSERT_NE(itemOf(i, Role::failure), nullptr) << i;
                EXPECT_EQ(itemOf(i, Role::failure)->label, "Timed out");
            }
        }
    }
}

TEST_F(NativeMenuFixture, OneConfigurationMoreThanTheTopLevelHoldsTakesThePlaceOfTheSubmenu) {
    // How many the top level holds beside "More VPNs".
    auto services = platform.disconnectedServices(300);
    const auto top = [](const NativeMenu& menu) {
        std::size_t count = 0;
        for (const auto& item : menu.children(NativeMenu::rootID)) count += item.checkable;
        // The settings toggles have check marks too and are counted by the loop.
        return count - 3;  // the three settings
    };
    // Measured and not written as a number, so the test follows the limits if they change.
    const std::size_t room = top(build(services));
    services.resize(room + 1);
    // The line that "More VPNs" would take goes to the last configuration, so one more than the
    // room fits.
    EXPECT_EQ(top(build(services)), room + 1);
    EXPECT_EQ(build(services).find(moreID), nullptr);
    services.push_back(platform.disconnectedServices(room + 2).back());
    const NativeMenu split = build(services);
    EXPECT_EQ(top(split), room);
    // The top level goes back to its former size, so the submenu opens with two configurations and
    // never with one.
    EXPECT_EQ(split.children(moreID).size(), 2u);
    // Every configuration failed: the top level still fits, and keeps its cut.
    auto failing = platform.disconnectedServices(300);
    for (auto& made : failing) made->failure = "Timed out";
    const NativeMenu failed = build(failing);
    EXPECT_LE(failed.children(NativeMenu::rootID).size(), Limits::itemsPerLevel);
    // The reasons for failure must not push configurations out of the part before the cut.
    EXPECT_EQ(top(failed), room);
}

TEST_F(NativeMenuFixture, IdsStayWithTheirConfigurationAcrossRefreshesThatAddAndRemove) {
    auto services = platform.disconnectedServices(300);
    services[150]->status = VPNStatus::connected;
    const NativeMenu first = build(services);
    // One comes at the front and the last one goes: every configuration moves one place on.
    services.insert(services.begin(), service("new", "New"));
    services.pop_back();
    const NativeMenu second = build(services);
    std::size_t kept = 0;
    for (const NativeMenuItem& item : second.items()) {
        const NativeMenuItem* before = first.find(item.id);
        // An id that is new in the second build has nothing to be compared with.
        if (!before) continue;
        ++kept;
        // An id names the same thing in the same place: a configuration's item is that
        // configuration's, a group is a group.
        EXPECT_EQ(before->parent, item.parent) << item.id;
        EXPECT_EQ(before->submenu, item.submenu) << item.id;
        if (item.checkable) {
            // Labels look like "VPN 151" followed by the dash and the state. Searching from
            // position 4 skips the space after "VPN", so the part compared is the name with its
            // number.
            EXPECT_EQ(before->label.substr(0, before->label.find(' ', 4)),
                      item.label.substr(0, item.label.find(' ', 4)))
                << item.id;
        }
    }
    // Guards the loop above, which would pass without checking anything if no id had been kept.
    EXPECT_GT(kept, 250u);
    // The connected one stays at the top level under its id, with its address lines.
    const auto office = ids.itemFor(services[151]->id(), Role::toggle, NativeMenu::rootID);
    EXPECT_NE(first.find(*office), nullptr);
    EXPECT_NE(second.find(*office), nullptr);
    // A configuration seen for the first time never takes a number given before.
    const auto fresh = ids.itemFor("new", Role::toggle, NativeMenu::rootID);
    EXPECT_EQ(first.find(*fresh), nullptr);
    // Numbers only go up, so a host that still remembers an old id cannot confuse it with the
    // newcomer.
    for (const NativeMenuItem& item : first.items()) EXPECT_LT(item.id, *fresh);
}

TEST_F(NativeMenuFixture, ChoosingAnItemAsksForWhatItSays) {
    auto office = service("office", "Office", VPNStatus::connected, "10.8.0.2");
    // A connected configuration with a failure takes four numbers, 1000 to 1003, so Home starts at
    // 1004.
    office->failure = "Not allowed";
    auto home = service("home", "Home");
    auto services = platform.disconnectedServices(40);
    services.insert(services.begin(), {office, home});
    const NativeMenu menu = build(services);
    using Kind = NativeMenuAction::Kind;
    // With 42 configurations the submenu holds groups, and the ids of a group and its content
    // depend on the build, so they are read from the menu.
    const std::int32_t group = menu.children(moreID).front().id;
    const std::int32_t inGroup = menu.children(group).front().id;
    const auto owner = ids.owner(inGroup);
    ASSERT_TRUE(owner);
    // An empty action and no action differ: an item that is in the menu but does nothing gives a
    // default NativeMenuAction, while an id that is not in the menu gives nullopt.
    const std::vector<std::pair<std::int32_t, std::optional<NativeMenuAction>>> cases{
        {1000, NativeMenuAction{Kind::toggleService, "office", MenuCommand::none}},
        {1004, NativeMenuAction{Kind::toggleService, "home", MenuCommand::none}},
        {1002, NativeMenuAction{Kind::copyAddress, "office", MenuCommand::none}},
        // The address, the failure, a separator, the submenus: nothing to do.
        {1001, NativeMenuAction{}},
        {1003, NativeMenuAction{}},
        {201, NativeMenuAction{}},
        {moreID, NativeMenuAction{}},
        {group, NativeMenuAction{}},
        // A configuration inside a submenu switches as one at the top level does.
        {inGroup, NativeMenuAction{Kind::toggleService, owner->first, MenuCommand::none}},
        {1, NativeMenuAction{Kind::command, "", MenuCommand::toggleShowsName}},
        {2, NativeMenuAction{Kind::command, "", MenuCommand::toggleLoginItem}},
        {3, NativeMenuAction{Kind::command, "", MenuCommand::openVPNSettings}},
        {4, NativeMenuAction{Kind::command, "", MenuCommand::showAbout}},
        {5, NativeMenuAction{Kind::command, "", MenuCommand::toggleNotifiesDrops}},
        {6, NativeMenuAction{Kind::command, "", MenuCommand::quit}},
        // Ids the menu does not hold: the root, the empty-list notice of another build, an id
        // never given, numbers out of range.
        {0, std::nullopt},
        {100, std::nullopt},
        {424242, std::nullopt},
        {-1, std::nullopt},
        {INT32_MAX, std::nullopt},
    };
    for (const auto& [id, expected] : cases) {
        EXPECT_EQ(nativeMenuAction(menu, ids, id), expected) << id;
    }
    // A configuration that left the list is no longer in the menu, though it keeps its numbers.
    const NativeMenu later = build({home});
    // The id table still knows 1000 as Office's switch. The menu decides, so a late click on an
    // item that is gone has no effect.
    EXPECT_EQ(nativeMenuAction(later, ids, 1000), std::nullopt);
    EXPECT_EQ(nativeMenuAction(later, ids, 1004)->serviceID, "home");
}

TEST_F(NativeMenuFixture, OwnersAreKnownOnlyForTheConfigurationsItemsGiven) {
    // The order of these calls matters, because configurations and groups draw from one counter
    // that begins at 1000.
    EXPECT_EQ(ids.itemFor("a", Role::toggle, 0), 1000);
    EXPECT_EQ(ids.itemFor("a", Role::failure, 0), 1001);
    EXPECT_EQ(ids.groupFor(moreID, 12, 24), 1002);
    // The same configuration in another submenu has another number.
    EXPECT_EQ(ids.itemFor("a", Role::toggle, 1002), 1003);
    // Asking again with the same service, role and parent returns the number already given and
    // uses up no new one.
    EXPECT_EQ(ids.itemFor("a", Role::toggle, 0), 1000);
    EXPECT_EQ(ids.groupFor(moreID, 12, 24), 1002);
    EXPECT_EQ(ids.owner(1000), std::pair(std::string("a"), Role::toggle));
    EXPECT_EQ(ids.owner(1001), std::pair(std::string("a"), Role::failure));
    EXPECT_EQ(ids.owner(1003), std::pair(std::string("a"), Role::toggle));
    // Just below the first id, a group, the next number not yet given, and the extremes of the
    // type. None of them belongs to a configuration.
    for (const std::int32_t id : {999, 1002, 1004, -5, INT32_MAX, INT32_MIN}) {
        EXPECT_EQ(ids.owner(id), std::nullopt) << id;
    }
}

TEST_F(NativeMenuFixture, OnceEveryIdIsTakenWhatWouldNeedANewOneIsLeftOut) {
    // Room for two numbers only, so the limit is reached after two calls.
    NativeMenuIDs small(2);
    EXPECT_EQ(small.itemFor("a", Role::toggle, 0), 1000);
    EXPECT_EQ(small.itemFor("b", Role::toggle, 0), 1001);
    EXPECT_EQ(small.itemFor("c", Role::toggle, 0), std::nullopt);
    EXPECT_EQ(small.groupFor(moreID, 0, 24), std::nullopt);
    // A full table still answers for what it already knows.
    EXPECT_EQ(small.itemFor("a", Role::toggle, 0), 1000);
    // C stands between the other two and gets no number. It is dropped without disturbing B after
    // it or the order.
    const NativeMenu menu = nativeMenu(
        menuLayout({service("a", "A"), service("c", "C"), service("b", "B")}, true, false, english),
        small, english);
    std::vector<std::string> toggles;
    for (const auto& item : menu.children(NativeMenu::rootID)) {
        // The settings have check marks as well, but their fixed ids lie below firstID.
        if (item.id >= NativeMenuIDs::firstID && item.checkable) toggles.push_back(item.label);
    }
    EXPECT_EQ(toggles,
              (std::vector<std::string>{"A \u2014 Not connected", "B \u2014 Not connected"}));
    // The last id still fits.
    static_assert(std::int64_t{NativeMenuIDs::firstID} +
                      static_cast<std::int64_t>(NativeMenuIDs::maximumIDs) - 1 ==
                  std::int64_t{INT32_MAX});
}

TEST(NativeMenuTree, ListsEachParentsChildrenInTheOrderGivenWhateverOrderTheyComeIn) {
    const auto item = [](std::int32_t id, std::int32_t parent, bool submenu = false) {
        NativeMenuItem made;
        made.id = id;
        made.parent = parent;
        made.submenu = submenu;
        return made;
    };
    // Children of different parents are mixed on purpose: 12 comes after 20, which is a child of
    // 11, and 2 comes after the whole branch of 10.
    const NativeMenu menu({item(1, 0), item(10, 0, true), item(11, 10, true), item(20, 11),
                           item(12, 10), item(2, 0), item(21, 11)});
    const auto ids = [&](std::int32_t parent) {
        std::vector<std::int32_t> found;
        for (const auto& child : menu.children(parent)) found.push_back(child.id);
        return found;
    };
    EXPECT_EQ(ids(0), (std::vector<std::int32_t>{1, 10, 2}));
    EXPECT_EQ(ids(10), (std::vector<std::int32_t>{11, 12}));
    EXPECT_EQ(ids(11), (std::vector<std::int32_t>{20, 21}));
    EXPECT_TRUE(ids(1).empty());
    // A parent that is not in the menu gives an empty list, as does an item without children.
    EXPECT_TRUE(ids(424242).empty());
    EXPECT_EQ(menu.find(21)->parent, 11);
    EXPECT_TRUE(menu.holds(0));
    EXPECT_FALSE(menu.holds(3));
    // The root can be a parent, so the menu holds it, but it is no item and cannot be found as
    // one.
    EXPECT_EQ(menu.find(0), nullptr);
    // Each entry is a parent, a depth and the expected number of items. A depth of -1 counts all
    // levels. From the root, depth 1 gives 1, 10 and 2, and depth 2 adds 11 and 12 to make 5. A
    // depth beyond the last level counts what there is.
    const std::vector<std::pair<std::pair<std::int32_t, int>, std::size_t>> counts{
        {{0, -1}, 7},  {{0, 0}, 0},  {{0, 1}, 3}, {{0, 2}, 5},
        {{10, -1}, 4}, {{11, 5}, 2}, {{1, -1}, 0}};
    for (const auto& [at, count] : counts) {
        EXPECT_EQ(menu.countUnder(at.first, at.second), count) << at.first << " " << at.second;
    }
    EXPECT_TRUE(NativeMenu().children(NativeMenu::rootID).empty());
}

}  // namespace
}  // namespace keelbar
