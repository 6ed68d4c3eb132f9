#include "menubar/core/NativeMenuChanges.h"

#include <algorithm>

namespace keelbar {

namespace {

bool sameChildren(std::span<const NativeMenuItem> before, std::span<const NativeMenuItem> after) {
    return std::equal(before.begin(), before.end(), after.begin(), after.end(),
                      [](const auto& a, const auto& b) { return a.id == b.id; });
}

// The parents in `after` whose children are not those of `before`, in menu order. A submenu
// new to the menu is not one of them: its parent's children changed.
std::vector<std::int32_t> changedParents(const NativeMenu& before, const NativeMenu& after) {
    std::vector<std::int32_t> changed;
    if (!sameChildren(before.children(NativeMenu::rootID), after.children(NativeMenu::rootID))) {
        changed.push_back(NativeMenu::rootID);
    }
    for (const NativeMenuItem& item : after.items()) {
        const NativeMenuItem* old = before.find(item.id);
        if (!old || (!item.submenu && !old->submenu)) continue;
        if (!sameChildren(before.children(item.id), after.children(item.id))) {
            changed.push_back(item.id);
        }
    }
    return changed;
}

// The parents from the root down to `id`.
std::vector<std::int32_t> pathTo(const NativeMenu& menu, std::int32_t id) {
    std::vector<std::int32_t> path{id};
    while (id != NativeMenu::rootID) {
        const NativeMenuItem* item = menu.find(id);
        id = item ? item->parent : NativeMenu::rootID;
        path.push_back(id);
    }
    std::reverse(path.begin(), path.end());
    return path;
}

// The lowest of `menu`'s parents that holds all of `ids`, or is one of them.
std::int32_t lowestCommonParent(const NativeMenu& menu, const std::vector<std::int32_t>& ids) {
    std::vector<std::int32_t> common = pathTo(menu, ids.front());
    for (std::size_t i = 1; i < ids.size() && common.size() > 1; ++i) {
        const std::vector<std::int32_t> path = pathTo(menu, ids[i]);
        const auto differ = std::mismatch(common.begin(), common.end(), path.begin(), path.end());
        common.erase(differ.first, common.end());
    }
    return common.back();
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
    std::vector<std::int32_t> parents = changedParents(before, after);
    if (parents.size() > NativeMenuChanges::mostLayouts) {
        const std::int32_t common = lowestCommonParent(after, parents);
        std::erase(parents, common);
        changes.layouts = {common};
        changes.unannounced = std::move(parents);
    } else {
        changes.layouts = std::move(parents);
    }

    const auto& old = before.items();
    const auto& now = after.items();
    for (std::size_t i = 0; i < now.size(); ++i) {
        // Where the menu kept its shape, the item stands where it stood.
        const NativeMenuItem* was =
            i < old.size() && old[i].id == now[i].id ? &old[i] : before.find(now[i].id);
        // The cheap comparison first: most items stay as they were from one refresh to the next.
        if (!was || *was == now[i]) continue;
        auto change = itemChange(*was, now[i]);
        if (!change.updated.empty() || !change.removed.empty()) {
            changes.items.push_back(std::move(change));
        }
    }
    return changes;
}

}  // namespace keelbar
