#pragma once
// What a tray that draws the menu itself must be told when the menu changes: under which
// parents items came, went or moved, and which items' properties changed, and nothing for an
// item that stayed as it was.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "menubar/core/NativeMenu.h"

namespace keelbar {

struct NativeMenuChanges {
    // One item in both menus whose properties differ.
    struct Item {
        std::int32_t id = 0;
        // The properties that took a new value, with their values.
        MenuProperties updated;
        // The properties that went back to their defaults.
        std::vector<std::string> removed;

        bool operator==(const Item&) const = default;
    };

    // The most parents a change names one by one. Hosts read each one named again, so past
    // this the lowest parent that holds them all is named in their place.
    static constexpr std::size_t mostLayouts = 8;

    // The parents to name whose children came, went or moved: the root's id or submenus', in
    // menu order.
    std::vector<std::int32_t> layouts;
    // Submenus whose children changed too, that a parent named in `layouts` stands for: a
    // host that reads the menu a level at a time must read them again before it shows them.
    std::vector<std::int32_t> unannounced;
    // The items in both menus whose properties changed, wherever they are: hosts that read a
    // layout again update the items they hold only with the properties it carries, so one
    // gone back to its default would stay as it was without being named here.
    std::vector<Item> items;

    bool empty() const { return layouts.empty() && unannounced.empty() && items.empty(); }
    bool operator==(const NativeMenuChanges&) const = default;
};

NativeMenuChanges changesBetween(const NativeMenu& before, const NativeMenu& after);

}  // namespace keelbar
