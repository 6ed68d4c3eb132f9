/*
 * Compares two built menus with changesBetween and checks that the answer names as little as
 * possible. A parent whose list of children changed appears in layouts, and an item whose
 * properties changed appears in items, with new values apart from properties that went back to
 * their default. When too many parents change, one common ancestor is named and the parents it
 * covers go to unannounced. The first tests use small hand-made menus; the last one runs real
 * services through menuLayout and nativeMenu with one id table, so that ids stay comparable
 * between builds.
 */
#include "menubar/core/NativeMenuChanges.h"

#include <gtest/gtest.h>

#include <functional>

#include "menubar/core/MenuLayout.h"
#include "tests/support/FakePlatform.h"

namespace keelbar {
namespace {

// Stands for a configuration: an item with a check mark. The parent keeps its default, the top
// level, until under changes it.
NativeMenuItem toggle(std::int32_t id, std::string label, bool checked, bool enabled = true) {
    NativeMenuItem item;
    item.id = id;
    item.label = std::move(label);
    item.checkable = true;
    item.checked = checked;
    item.enabled = enabled;
    return item;
}

// Stands for a line of text below a configuration, such as its address, and so is disabled. It can
// be present but hidden.
NativeMenuItem line(std::int32_t id, std::string label, bool visible = true) {
    NativeMenuItem item;
    item.id = id;
    item.label = std::move(label);
    item.enabled = false;
    item.visible = visible;
    return item;
}

// Only marks the item as a submenu. Its children are separate items that carry its id as their
// parent.
NativeMenuItem submenu(std::int32_t id, std::string label, std::int32_t parent = 0) {
    NativeMenuItem item;
    item.id = id;
    item.label = std::move(label);
    item.parent = parent;
    item.submenu = true;
    return item;
}

// Takes the item by value and gives back the changed copy, so calls can be nested in an
// initialiser.
NativeMenuItem under(std::int32_t parent, NativeMenuItem item) {
    item.parent = parent;
    return item;
}

// Office at the top level, then "More VPNs" with Home and a group that holds Travel.
const std::vector<NativeMenuItem> office{
    toggle(1000, "Office \u2014 Connected \u00b7 0:42", true),
    line(1001, "", false),
    submenu(300, "More VPNs"),
    under(300, toggle(1002, "Home \u2014 Not connected", false)),
    submenu(1003, "Travel", 300),
    under(1003, toggle(1004, "Travel \u2014 Not connected", false)),
};

// The change is applied to a copy of the office menu. The expected value lists, in order, the
// layouts, the unannounced parents and the changed items; an Item holds its id, the updated
// properties and the names of those back at their default.
struct Case {
    const char* what;
    std::function<void(std::vector<NativeMenuItem>&)> change;
    NativeMenuChanges expected;
};

TEST(NativeMenuChanges, TellOnlyWhatChanged) {
    using Item = NativeMenuChanges::Item;
    // The edits address items by their index in office: 0 and 1 are Office and its hidden line, 2
    // is "More VPNs", 3 is Home, 4 is the Travel group and 5 the configuration in it.
    const std::vector<Case> cases{
        {"nothing", [](auto&) {}, {}},
        {"the connected time",
         [](auto& items) { items[0].label = "Office \u2014 Connected \u00b7 0:43"; },
         {{},
          {},
          {Item{1000, {{"label", std::string("Office \u2014 Connected \u00b7 0:43")}}, {}}}}},
        {"the address arrives",
         [](auto& items) {
             items[1].label = "10.8.0.2";
             // Being visible is the default, so this property is reported as removed and not as
             // set to true, while the label is reported with its value.
             items[1].visible = true;
         },
         {{}, {}, {Item{1001, {{"label", std::string("10.8.0.2")}}, {"visible"}}}}},
        {"a line is hidden",
         [](auto& items) { items[0].visible = false; },
         {{}, {}, {Item{1000, {{"visible", false}}, {}}}}},
        {"switched off and disabled",
         [](auto& items) {
             items[0].checked = false;
             items[0].enabled = false;
         },
         {{}, {}, {Item{1000, {{"enabled", false}, {"toggle-state", std::int32_t{0}}}, {}}}}},
        {"a label that goes empty",
         [](auto& items) { items[0].label.clear(); },
         {{}, {}, {Item{1000, {}, {"label"}}}}},
        {"an item in a submenu",
         [](auto& items) { items[5].checked = true; },
         {{}, {}, {Item{1004, {{"toggle-state", std::int32_t{1}}}, {}}}}},
        // A change no property shows is no change.
        {"the check of an item that cannot be checked",
         [](auto& items) { items[1].checked = true; },
         {}},
        {"a configuration comes at the top level",
         [](auto& items) { items.insert(items.begin() + 1, toggle(1008, "Lab", false)); },
         {{0}, {}, {}}},
        {"a configuration goes from a submenu",
         [](auto& items) { items.erase(items.begin() + 3); },
         {{300}, {}, {}}},
        {"one leaves a group, and the group's title changes",
         [](auto& items) {
             items[4].label = "Other";
             // A new id makes this a different child, so group 1003 is named as a layout. The
             // group itself keeps its id, and its new title is a plain property change.
             items[5].id = 1009;
             items[5].label = "Other \u2014 Not connected";
         },
         {{1003}, {}, {Item{1003, {{"label", std::string("Other")}}, {}}}}},
        // Hosts read a layout again without resetting what it leaves out: the property gone
        // back to its default is named too.
        {"the order changes, and a property goes back to its default",
         [](auto& items) {
             std::swap(items[0], items[1]);
             // After the swap index 0 holds item 1001, the line that was hidden.
             items[0].visible = true;
         },
         {{0}, {}, {Item{1001, {}, {"visible"}}}}},
        {"a whole submenu goes",
         [](auto& items) { items.erase(items.begin() + 2, items.end()); },
         {{0}, {}, {}}},
        {"a submenu comes",
         [](auto& items) {
             // Only parent 300 is named. The new submenu 1010 arrives with the layout of its
             // parent and needs no mention of its own.
             items.push_back(submenu(1010, "Far", 300));
             items.push_back(under(1010, toggle(1011, "Far \u2014 Not connected", false)));
         },
         {{300}, {}, {}}},
    };
    for (const auto& c : cases) {
        // A fresh copy for each case, so that no edit carries over to the next.
        auto items = office;
        c.change(items);
        const NativeMenuChanges changes = changesBetween(NativeMenu(office), NativeMenu(items));
        EXPECT_EQ(changes, c.expected) << c.what;
        // empty has to agree with comparing against a default value, so a caller may rely on it to
        // skip sending anything.
        EXPECT_EQ(changes.empty(), c.expected == NativeMenuChanges{}) << c.what;
    }
}

TEST(NativeMenuChanges, PastTheMostLayoutsTheirLowestCommonParentIsNamedForThem) {
    // Groups under "More VPNs", inside a group of groups, each with one configuration.
    const auto menuWith = [](std::size_t groups, std::int32_t firstConfiguration) {
        std::vector<NativeMenuItem> items{submenu(300, "More VPNs"), submenu(400, "All", 300)};
        for (std::size_t i = 0; i < groups; ++i) {
            const auto group = static_cast<std::int32_t>(500 + i);
            items.push_back(submenu(group, "Group", 400));
            // The configuration's id depends on the first number: group 500 holds 1500 in one menu
            // and 2500 in the other. The groups keep their ids, so exactly one layout changes per
            // group.
            items.push_back(under(group, toggle(firstConfiguration + group, "A", false)));
        }
        return NativeMenu(items);
    };
    const std::size_t most = NativeMenuChanges::mostLayouts;
    // Exactly at the limit, the groups are still named one by one.
    NativeMenuChanges changes = changesBetween(menuWith(most, 1000), menuWith(most, 2000));
    EXPECT_EQ(changes.layouts.size(), most);
    EXPECT_TRUE(changes.unannounced.empty());

    changes = changesBetween(menuWith(most + 1, 1000), menuWith(most + 1, 2000));
    // One group too many, and their shared parent 400 is named in their place. It is the lowest
    // one that covers them, so neither 300 nor the root is used.
    EXPECT_EQ(changes.layouts, std::vector<std::int32_t>{400});
    EXPECT_EQ(changes.unannounced.size(), most + 1);
    EXPECT_EQ(changes.unannounced.front(), 500);
    // A change at the top level too: the root stands for them all.
    auto moved = menuWith(most + 1, 2000).items();
    // This item sits at the top level, outside 400, so only the root covers both it and the
    // groups. The root is announced itself, which is why the unannounced count does not grow.
    moved.push_back(toggle(3000, "B", false));
    changes = changesBetween(menuWith(most + 1, 1000), NativeMenu(moved));
    EXPECT_EQ(changes.layouts, std::vector<std::int32_t>{0});
    EXPECT_EQ(changes.unannounced.size(), most + 1);
}

TEST(NativeMenuChanges, FromAndToAnEmptyMenuTheTopLevelChanges) {
    EXPECT_EQ(changesBetween(NativeMenu{}, NativeMenu(office)).layouts,
              std::vector<std::int32_t>{0});
    EXPECT_EQ(changesBetween(NativeMenu(office), NativeMenu{}).layouts,
              std::vector<std::int32_t>{0});
    EXPECT_TRUE(changesBetween(NativeMenu{}, NativeMenu{}).empty());
}

// The menus the application builds: a refresh that changes one configuration of many changes
// little of the menu.
TEST(NativeMenuChanges, OneConfigurationOfManyChangesLittle) {
    const Untranslated english;
    testing::FakePlatform platform;
    platform.clock.current = TimePoint(Seconds(1'800'000'042.0));
    auto services = platform.disconnectedServices(10000);
    NativeMenuIDs ids;
    // Captures by reference, so each call sees the current clock, statuses and list. The shared id
    // table gives a configuration the same number again in the next build.
    const auto build = [&] {
        return nativeMenu(menuLayout(services, true, false, english), ids, english);
    };
    // Tells only whether the configuration has its switch at the top level, 0 for yes and -1 for
    // no. An id depends on the parent, so an item inside a group has another number and is not
    // found.
    const auto parentOf = [&](const NativeMenu& menu, std::size_t i) {
        return menu.find(ids.itemFor(services[i]->id(), NativeMenuIDs::Role::toggle, 0).value())
                   ? 0
                   : -1;
    };
    NativeMenu before = build();
    EXPECT_EQ(parentOf(before, 7000), -1);

    // One deep in the submenus comes up: it comes to the top level and leaves its group.
    services[7000]->status = VPNStatus::connecting;
    NativeMenu after = build();
    EXPECT_EQ(parentOf(after, 7000), 0);
    NativeMenuChanges changes = changesBetween(before, after);
    // The root, which gains the item, and the group that loses it.
    ASSERT_EQ(changes.layouts.size(), 2u);
    EXPECT_EQ(changes.layouts[0], 0);
    EXPECT_TRUE(changes.unannounced.empty());
    // At most the titles of the groups it began or ended.
    EXPECT_LE(changes.items.size(), 3u);

    // Its time passes: one label.
    services[7000]->status = VPNStatus::connected;
    services[7000]->connectedSince = TimePoint(Seconds(1'800'000'000.0));
    // Built again after the status change, so the comparison below sees only the passing second,
    // 0:42 to 0:43.
    before = build();
    platform.clock.current = TimePoint(Seconds(1'800'000'043.0));
    after = build();
    changes = changesBetween(before, after);
    EXPECT_TRUE(changes.layouts.empty());
    ASSERT_EQ(changes.items.size(), 1u);
    EXPECT_EQ(changes.items[0].updated,
              (MenuProperties{{"label", std::string("VPN 7001 \u2014 Connected \u00b7 0:43")}}));

    // One comes at the front: every group after it changes, and few are named.
    services.insert(services.begin(),
                    std::make_shared<VPNService>(platform.services(), "new", "New"));
    changes = changesBetween(after, build());
    EXPECT_LE(changes.layouts.size(), NativeMenuChanges::mostLayouts);
    EXPECT_FALSE(changes.unannounced.empty());
}

}  // namespace
}  // namespace keelbar
