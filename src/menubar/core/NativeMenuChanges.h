#pragma once
// What a tray that draws the menu itself must be told when the menu changes: that its layout
// changed (items came, went or moved), or which items' properties changed, and nothing for an
// item that stayed as it was.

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

    // The items or their order differ; the host then reads the whole layout again, so `items`
    // is left empty.
    bool layoutChanged = false;
    std::vector<Item> items;

    bool empty() const { return !layoutChanged && items.empty(); }
    bool operator==(const NativeMenuChanges&) const = default;
};

NativeMenuChanges changesBetween(const NativeMenu& before, const NativeMenu& after);

}  // namespace keelbar
