/*
 * Turns menu entries into a flat list of numbered items, and a chosen number back into an action.
 * nativeMenu() walks the entries in order, expands configuration rows into groups numbered by
 * NativeMenuIDs, and indexes the finished list by id. nativeMenuAction() goes the other way: it
 * looks the id up in that index, then asks the same NativeMenuIDs whose it is. One NativeMenuIDs
 * object must therefore serve both calls and outlive the single menu, or a configuration's numbers
 * would not stay its own.
 */
#include "menubar/core/NativeMenu.h"

#include "menubar/core/RowAppearance.h"

namespace keelbar {

namespace {

// The items that are not a configuration's have small fixed numbers: the commands their
// command's, the notices and the separators theirs by order, each in a range of its own below
// the configurations' groups.
constexpr std::int32_t firstNoticeID = 100;
constexpr std::int32_t firstSeparatorID = 200;

std::int32_t commandID(MenuCommand command) {
    return static_cast<std::int32_t>(command);
}

// Doubles each underscore, so "a_b" becomes "a__b".
std::string escapedLabel(const std::string& label) {
    std::string escaped;
    escaped.reserve(label.size());
    for (const char c : label) {
        if (c == '_') escaped += '_';
        escaped += c;
    }
    return escaped;
}

NativeMenuItem separatorItem(std::int32_t id) {
    NativeMenuItem item;
    item.id = id;
    item.type = NativeMenuItem::Type::separator;
    return item;
}

// Adds one configuration's items. Status, address and copy items are added even when hidden, so an
// address that comes or goes changes a property and not the layout.
void addConfiguration(NativeMenu& menu, const VPNService& service, std::int32_t group, bool first,
                      const Translator& translator) {
    using Role = NativeMenuIDs::Role;
    const auto id = [group](Role role) { return group + static_cast<std::int32_t>(role); };
    const RowAppearance look = rowAppearance(service, translator);
    // The separator is numbered in the group of the configuration below it; the first
    // configuration goes without.
    if (!first) menu.items.push_back(separatorItem(id(Role::separator)));

    NativeMenuItem toggle;
    toggle.id = id(Role::toggle);
    toggle.label = look.title;
    toggle.enabled = look.switchEnabled;
    toggle.checkable = true;
    toggle.checked = look.switchOn;
    menu.items.push_back(std::move(toggle));

    NativeMenuItem status;
    status.id = id(Role::status);
    status.label = look.subtitle;
    status.enabled = false;
    menu.items.push_back(std::move(status));

    // An address that is present but empty has nothing to show or copy.
    const bool hasAddress = !look.addressHidden && !look.address.empty();
    NativeMenuItem address;
    address.id = id(Role::address);
    address.label = look.address;
    address.enabled = false;
    address.visible = hasAddress;
    menu.items.push_back(std::move(address));

    NativeMenuItem copy;
    copy.id = id(Role::copyAddress);
    copy.label = translator.translate("Copy Address");
    copy.visible = hasAddress;
    menu.items.push_back(std::move(copy));
}

}  // namespace

MenuProperties menuProperties(const NativeMenuItem& item) {
    MenuProperties properties;
    if (item.type == NativeMenuItem::Type::separator) {
        properties.emplace_back("type", std::string("separator"));
    }
    if (!item.label.empty()) properties.emplace_back("label", escapedLabel(item.label));
    // Only false is written out: a missing property means true to the host.
    if (!item.enabled) properties.emplace_back("enabled", false);
    if (!item.visible) properties.emplace_back("visible", false);
    if (item.checkable) {
        properties.emplace_back("toggle-type", std::string("checkmark"));
        // An unchecked item still sends 0, which tells it apart from one that cannot be toggled.
        properties.emplace_back("toggle-state", std::int32_t{item.checked ? 1 : 0});
    }
    if (!item.shortcut.empty()) {
        // One key press: "q" gives {{"Control", "q"}}.
        properties.emplace_back("shortcut",
                                std::vector<std::vector<std::string>>{{"Control", item.shortcut}});
    }
    return properties;
}

// The pointer leads into `items`, so it lasts only as long as that vector is left unchanged.
const NativeMenuItem* NativeMenu::find(std::int32_t id) const {
    const auto found = positions.find(id);
    return found == positions.end() ? nullptr : &items[found->second];
}

std::optional<std::int32_t> NativeMenuIDs::groupFor(const std::string& serviceID) {
    // Known configurations are looked up before the capacity test, so they keep their group when
    // no new one can be given.
    if (const auto found = groups_.find(serviceID); found != groups_.end()) return found->second;
    const auto count = static_cast<std::int32_t>(serviceIDs_.size());
    if (count >= capacity_) return std::nullopt;
    // Groups follow each other in order of first appearance: the first configuration gets 1000,
    // the second 1008, the third 1016.
    const std::int32_t group = firstGroup + count * groupSize;
    groups_.emplace(serviceID, group);
    // The position in this list is the group's index, which owner() relies on; entries must not be
    // removed or reordered.
    serviceIDs_.push_back(serviceID);
    return group;
}

std::optional<std::pair<std::string, NativeMenuIDs::Role>> NativeMenuIDs::owner(
    std::int32_t id) const {
    if (id < firstGroup) return std::nullopt;
    // Undoes the sum in groupFor(): 1011 is 11 past the first group, so index 1 and role 3, the
    // second configuration's copyAddress.
    const std::int32_t index = (id - firstGroup) / groupSize;
    const std::int32_t role = (id - firstGroup) % groupSize;
    // A group has eight numbers but five roles, so 1005 to 1007 belong to nothing.
    if (index >= static_cast<std::int32_t>(serviceIDs_.size()) ||
        role > static_cast<std::int32_t>(Role::separator)) {
        return std::nullopt;
    }
    return std::pair(serviceIDs_[static_cast<std::size_t>(index)], static_cast<Role>(role));
}

NativeMenu nativeMenu(const std::vector<MenuEntry>& entries, NativeMenuIDs& ids,
                      const Translator& translator) {
    NativeMenu menu;
    std::int32_t nextNotice = firstNoticeID;
    std::int32_t nextSeparator = firstSeparatorID;
    bool firstConfiguration = true;
    for (const MenuEntry& entry : entries) {
        switch (entry.kind) {
            case MenuEntry::Kind::row: {
                const auto group = ids.groupFor(entry.service->id());
                // Without a group the row is left out; this break leaves the switch, not the loop,
                // and the next row can still be the first.
                if (!group) break;
                addConfiguration(menu, *entry.service, *group, firstConfiguration, translator);
                firstConfiguration = false;
                break;
            }
            case MenuEntry::Kind::separator:
                menu.items.push_back(separatorItem(nextSeparator++));
                break;
            case MenuEntry::Kind::item: {
                NativeMenuItem item;
                // Entries without a command are numbered by order, so their ids can shift between
                // menus, while a command's id stays the same.
                item.id =
                    entry.command == MenuCommand::none ? nextNotice++ : commandID(entry.command);
                item.label = entry.title;
                item.enabled = entry.enabled;
                item.checkable = entry.checkable;
                item.checked = entry.checked;
                item.shortcut = entry.shortcut;
                menu.items.push_back(std::move(item));
                break;
            }
        }
    }
    menu.positions.reserve(menu.items.size());
    // Positions are taken once the order is final. If an id occurs twice, emplace keeps the first
    // position.
    for (std::size_t i = 0; i < menu.items.size(); ++i) menu.positions.emplace(menu.items[i].id, i);
    return menu;
}

std::optional<NativeMenuAction> nativeMenuAction(const NativeMenu& menu, const NativeMenuIDs& ids,
                                                 std::int32_t id) {
    // `ids` still remembers configurations that have left the list; this test keeps a late click
    // on one from giving an action.
    if (!menu.find(id)) return std::nullopt;
    NativeMenuAction action;
    if (const auto owner = ids.owner(id)) {
        if (owner->second == NativeMenuIDs::Role::toggle) {
            action.kind = NativeMenuAction::Kind::toggleService;
        } else if (owner->second == NativeMenuIDs::Role::copyAddress) {
            action.kind = NativeMenuAction::Kind::copyAddress;
        } else {
            // Status, address and separator items answer with kind none.
            return action;
        }
        action.serviceID = owner->first;
        return action;
    }
    const std::int32_t command = id;
    // Relies on none being the lowest command and quit the highest; a command placed after quit
    // would be ignored here. Notice and separator numbers fall through with kind none.
    if (command > static_cast<std::int32_t>(MenuCommand::none) &&
        command <= static_cast<std::int32_t>(MenuCommand::quit)) {
        action.kind = NativeMenuAction::Kind::command;
        action.command = static_cast<MenuCommand>(command);
    }
    return action;
}

}  // namespace keelbar
