/*
 * Compares two menus and reports the least the host must be told. Differing ids or order end the
 * comparison at once with layoutChanged; otherwise items are paired by position and their
 * properties, as menuProperties() gives them, are compared.
 */
#include "menubar/core/NativeMenuChanges.h"

#include <algorithm>

namespace keelbar {

namespace {

bool sameLayout(const NativeMenu& before, const NativeMenu& after) {
    return std::equal(before.items.begin(), before.items.end(), after.items.begin(),
                      after.items.end(), [](const auto& a, const auto& b) { return a.id == b.id; });
}

// An item that becomes enabled has "enabled" in `old` but not in `now`, so the name lands in
// `removed`; one that becomes disabled gets it in `updated` with false.
NativeMenuChanges::Item itemChange(const NativeMenuItem& before, const NativeMenuItem& after) {
    const MenuProperties old = menuProperties(before);
    const MenuProperties now = menuProperties(after);
    NativeMenuChanges::Item change{after.id, {}, {}};
    for (const auto& property : now) {
        const auto found = std::find_if(old.begin(), old.end(),
                                        [&](const auto& p) { return p.first == property.first; });
        if (found == old.end() || found->second != property.second)
            change.updated.push_back(property);
    }
    for (const auto& property : old) {
        const bool kept = std::any_of(now.begin(), now.end(),
                                      [&](const auto& p) { return p.first == property.first; });
        if (!kept) change.removed.push_back(property.first);
    }
    return change;
}

}  // namespace

NativeMenuChanges changesBetween(const NativeMenu& before, const NativeMenu& after) {
    NativeMenuChanges changes;
    if (!sameLayout(before, after)) {
        changes.layoutChanged = true;
        return changes;
    }
    // Equal layouts have equal lengths, so one index serves both lists.
    for (std::size_t i = 0; i < after.items.size(); ++i) {
        // The cheap comparison first: most items stay as they were from one refresh to the next.
        if (before.items[i] == after.items[i]) continue;
        auto change = itemChange(before.items[i], after.items[i]);
        // Items can differ without a visible property changing, such as `checked` on an item that
        // is not checkable.
        if (!change.updated.empty() || !change.removed.empty()) {
            changes.items.push_back(std::move(change));
        }
    }
    return changes;
}

}  // namespace keelbar
