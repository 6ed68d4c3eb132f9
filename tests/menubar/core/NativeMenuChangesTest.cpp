/*
 * Checks the difference between two builds of a native menu, which tells a host what to update.
 * The same ids in the same order give a list of property changes per item, while a different set
 * or order of ids gives just a layout change. Each case edits a copy of one base menu and compares
 * the result with the expected changes.
 */
#include "menubar/core/NativeMenuChanges.h"

#include <gtest/gtest.h>

#include <functional>

namespace keelbar {
namespace {

// Fills the index from id to position along with the items, as a menu needs both. The loop reads
// menu.items, because the parameter has been moved from by then.
NativeMenu menuOf(std::vector<NativeMenuItem> items) {
    NativeMenu menu;
    menu.items = std::move(items);
    for (std::size_t i = 0; i < menu.items.size(); ++i) menu.positions.emplace(menu.items[i].id, i);
    return menu;
}

NativeMenuItem toggle(std::int32_t id, std::string label, bool checked, bool enabled = true) {
    NativeMenuItem item;
    item.id = id;
    item.label = std::move(label);
    item.checkable = true;
    item.checked = checked;
    item.enabled = enabled;
    return item;
}

// A text line that cannot be chosen, such as a status or an address. It is disabled in both menus
// of a comparison, so that property shows up in no expected change.
NativeMenuItem line(std::int32_t id, std::string label, bool visible = true) {
    NativeMenuItem item;
    item.id = id;
    item.label = std::move(label);
    item.enabled = false;
    item.visible = visible;
    return item;
}

// One configuration with its switch, status and address. The address starts out empty and hidden,
// so that a case can let it arrive.
const std::vector<NativeMenuItem> office{
    toggle(1000, "Office", true), line(1001, "Connected \u00b7 0:42"), line(1002, "", false)};

// The expected value holds the layout flag and then the items. For an item, the first list has
// properties with new values and the second names properties that went back to their default and
// are no longer sent.
struct Case {
    const char* what;
    std::function<void(std::vector<NativeMenuItem>&)> change;
    NativeMenuChanges expected;
};

TEST(NativeMenuChanges, TellOnlyWhatChanged) {
    using Item = NativeMenuChanges::Item;
    const std::vector<Case> cases{
        {"nothing", [](auto&) {}, {}},
        {"the connected time",
         [](auto& items) { items[1].label = "Connected \u00b7 0:43"; },
         {false, {Item{1001, {{"label", std::string("Connected \u00b7 0:43")}}, {}}}}},
        {"the address arrives",
         [](auto& items) {
             // Both fields change but land in different lists: the label gets a value, while
             // visible returns to its default of true and is named as removed. Hiding a line does
             // the reverse and sends visible as false.
             items[2].label = "10.8.0.2";
             items[2].visible = true;
         },
         {false, {Item{1002, {{"label", std::string("10.8.0.2")}}, {"visible"}}}}},
        {"a line is hidden",
         [](auto& items) { items[1].visible = false; },
         {false, {Item{1001, {{"visible", false}}, {}}}}},
        {"switched off and disabled",
         [](auto& items) {
             // The check state is sent as the number 0 under toggle-state and not as a boolean,
             // next to enabled as false.
             items[0].checked = false;
             items[0].enabled = false;
         },
         {false, {Item{1000, {{"enabled", false}, {"toggle-state", std::int32_t{0}}}, {}}}}},
        {"a label that goes empty",
         [](auto& items) { items[0].label.clear(); },
         {false, {Item{1000, {}, {"label"}}}}},
        {"two items at once",
         [](auto& items) {
             items[0].label = "Office 2";
             items[1].label = "Disconnecting\u2026";
         },
         {false,
          {Item{1000, {{"label", std::string("Office 2")}}, {}},
           Item{1001, {{"label", std::string("Disconnecting\u2026")}}, {}}}}},
        // A change no property shows is no change.
        {"the check of an item that cannot be checked",
         [](auto& items) { items[1].checked = true; },
         {}},
        {"a configuration comes",
         [](auto& items) { items.push_back(toggle(1008, "Home", false)); },
         {true, {}}},
        {"a configuration goes", [](auto& items) { items.pop_back(); }, {true, {}}},
        {"the order changes", [](auto& items) { std::swap(items[1], items[2]); }, {true, {}}},
        {"one item in place of another", [](auto& items) { items[2].id = 1010; }, {true, {}}},
    };
    for (const auto& c : cases) {
        // A fresh copy for each case, so that edits do not add up from one case to the next.
        auto items = office;
        c.change(items);
        const NativeMenuChanges changes = changesBetween(menuOf(office), menuOf(items));
        EXPECT_EQ(changes, c.expected) << c.what;
        // Ties empty() to equality with a default value, so it must be false for a layout change
        // too, although that lists no items.
        EXPECT_EQ(changes.empty(), c.expected == NativeMenuChanges{}) << c.what;
    }
}

TEST(NativeMenuChanges, FromAndToAnEmptyMenuTheLayoutChanges) {
    EXPECT_TRUE(changesBetween(NativeMenu{}, menuOf(office)).layoutChanged);
    EXPECT_TRUE(changesBetween(menuOf(office), NativeMenu{}).layoutChanged);
    // Two empty menus have the same ids, namely none, so this is no layout change.
    EXPECT_TRUE(changesBetween(NativeMenu{}, NativeMenu{}).empty());
}

}  // namespace
}  // namespace keelbar
