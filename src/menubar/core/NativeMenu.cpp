#include "menubar/core/NativeMenu.h"

#include <algorithm>

#include "menubar/core/RowAppearance.h"
#include "menubar/core/TrayText.h"

namespace keelbar {

namespace {

// The items that are not a configuration's or a group's have small fixed numbers, below the
// allotted ones: the commands their command's (MenuCommand's values are well under a hundred),
// the notices and the separators theirs by order, each in a range of its own, and "More VPNs"
// one of its own.
constexpr std::int32_t firstNoticeID = 100;
constexpr std::int32_t firstSeparatorID = 200;
constexpr std::int32_t moreID = 300;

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

bool hasFailed(const VPNService& service) {
    return service.failure && !service.failure->empty();
}

// The configurations' part of the menu: their items at the top level and the submenus that
// hold the rest, appended to `items`.
class ConfigurationTree {
  public:
    ConfigurationTree(const std::vector<const VPNService*>& services, NativeMenuIDs& ids,
                      const Translator& translator, std::vector<NativeMenuItem>& items)
        : services_(services),
          ids_(ids),
          translator_(translator),
          items_(items),
          pinned_(services.size(), false),
          detailed_(services.size(), false) {}

    // `room` is how many configurations the top level has room for beside its other items.
    void add(std::size_t room) {
        const std::size_t count = services_.size();
        const std::size_t cut = count <= room + 1 ? count : room;
        const std::vector<std::size_t> extras = choosePinned(cut);
        for (std::size_t i = 0; i < cut; ++i) addConfiguration(i, NativeMenu::rootID);
        for (const std::size_t i : extras) addConfiguration(i, NativeMenu::rootID);
        if (cut == count) return;
        const std::size_t at = items_.size();
        NativeMenuItem more;
        more.id = moreID;
        more.label = translator_.translate("More VPNs");
        more.submenu = true;
        items_.push_back(std::move(more));
        if (addRange(moreID, cut, count) == 0) {
            items_.erase(items_.begin() + static_cast<std::ptrdiff_t>(at), items_.end());
        }
    }

  private:
    using Role = NativeMenuIDs::Role;

    // The lines a configuration's details take at the top level, with its own item where it
    // sorts past the cut.
    std::size_t linesFor(std::size_t i, std::size_t cut) const {
        const VPNService& service = *services_[i];
        std::size_t lines = i >= cut ? 1 : 0;
        if (isUpOrComingUp(service.status)) lines += 2;
        if (hasFailed(service)) lines += 1;
        return lines;
    }

    // Marks the configurations shown with their details, those switching first, then those
    // that failed, each in list order while its lines fit; returns those past the cut, in
    // list order.
    std::vector<std::size_t> choosePinned(std::size_t cut) {
        std::vector<std::size_t> switching;
        std::vector<std::size_t> failed;
        for (std::size_t i = 0; i < services_.size(); ++i) {
            const VPNService& service = *services_[i];
            if (service.isActive() || service.isBusy()) {
                switching.push_back(i);
            } else if (hasFailed(service)) {
                failed.push_back(i);
            }
        }
        std::size_t left = NativeMenuLimits::detailLines;
        std::vector<std::size_t> extras;
        for (const auto* candidates : {&switching, &failed}) {
            for (const std::size_t i : *candidates) {
                const std::size_t lines = linesFor(i, cut);
                if (lines > left) continue;
                left -= lines;
                detailed_[i] = true;
                if (i >= cut) {
                    pinned_[i] = true;
                    extras.push_back(i);
                }
            }
        }
        std::sort(extras.begin(), extras.end());
        return extras;
    }

    void addLine(std::int32_t id, std::string label, bool visible = true) {
        NativeMenuItem line;
        line.id = id;
        line.label = std::move(label);
        line.enabled = false;
        line.visible = visible;
        items_.push_back(std::move(line));
    }

    // The configuration's item under `parent`, and at the top level its details where it has
    // room for them; false where it has no id.
    bool addConfiguration(std::size_t i, std::int32_t parent) {
        const VPNService& service = *services_[i];
        const auto id = ids_.itemFor(service.id(), Role::toggle, parent);
        if (!id) return false;
        const RowAppearance look = rowAppearance(service, translator_);
        NativeMenuItem toggle;
        toggle.id = *id;
        toggle.parent = parent;
        toggle.label = translator_.translate(
            // TRANSLATORS: a VPN configuration in the tray's menu: %1 is its name, %2 its
            // status, as "Connected · 0:42".
            "%1 — %2", {look.title, look.subtitle});
        toggle.enabled = look.switchEnabled;
        toggle.checkable = true;
        toggle.checked = look.switchOn;
        items_.push_back(std::move(toggle));
        if (parent != NativeMenu::rootID || !detailed_[i]) return true;

        if (isUpOrComingUp(service.status)) {
            // An address that is present but empty has nothing to show or copy.
            const bool hasAddress = !look.addressHidden && !look.address.empty();
            if (const auto address = ids_.itemFor(service.id(), Role::address, parent)) {
                addLine(*address, look.address, hasAddress);
            }
            if (const auto copy = ids_.itemFor(service.id(), Role::copyAddress, parent)) {
                NativeMenuItem item;
                item.id = *copy;
                item.label = translator_.translate("Copy Address");
                item.visible = hasAddress;
                items_.push_back(std::move(item));
            }
        }
        if (!look.failure.empty()) {
            if (const auto failure = ids_.itemFor(service.id(), Role::failure, parent)) {
                addLine(*failure, look.failure);
            }
        }
        return true;
    }

    // Adds under `parent` the configurations from `first` to before `last` that the top level
    // does not show: themselves where they fit one level, else in groups of a fixed stretch
    // of the list each, as few as fit one level, each as big as a power of the level's size,
    // so that every group splits into full levels below it. Returns how many items it added
    // under `parent`; groups left with nothing to hold are left out.
    std::size_t addRange(std::int32_t parent, std::size_t first, std::size_t last) {
        constexpr std::size_t perLevel = NativeMenuLimits::itemsPerLevel;
        const std::size_t count = last - first;
        std::size_t added = 0;
        if (count <= perLevel) {
            for (std::size_t i = first; i < last; ++i) {
                if (!pinned_[i] && addConfiguration(i, parent)) ++added;
            }
            return added;
        }
        std::size_t span = perLevel;
        while ((count + span - 1) / span > perLevel) span *= perLevel;
        for (std::size_t start = first; start < last; start += span) {
            const std::size_t end = std::min(last, start + span);
            const auto id = ids_.groupFor(parent, start, span);
            if (!id) continue;
            const std::size_t at = items_.size();
            NativeMenuItem group;
            group.id = *id;
            group.parent = parent;
            group.submenu = true;
            items_.push_back(std::move(group));
            if (addRange(*id, start, end) == 0) {
                items_.erase(items_.begin() + static_cast<std::ptrdiff_t>(at), items_.end());
                continue;
            }
            items_[at].label = groupLabel(start, end);
            ++added;
        }
        return added;
    }

    // A group by the first and the last name it holds; one of them only where they are the
    // same configuration.
    std::string groupLabel(std::size_t first, std::size_t last) const {
        while (pinned_[first]) ++first;
        while (pinned_[last - 1]) --last;
        const std::string from = trayText(services_[first]->name);
        if (last - 1 == first) return from;
        return translator_.translate(
            // TRANSLATORS: a submenu of VPN configurations in the tray's menu, by the first
            // and the last name it holds in the list's order.
            "%1 – %2", {from, trayText(services_[last - 1]->name)});
    }

    const std::vector<const VPNService*>& services_;
    NativeMenuIDs& ids_;
    const Translator& translator_;
    std::vector<NativeMenuItem>& items_;
    // Shown at the top level although past its cut.
    std::vector<bool> pinned_;
    // Shown at the top level with their details.
    std::vector<bool> detailed_;
};

}  // namespace

MenuProperties menuProperties(const NativeMenuItem& item) {
    MenuProperties properties;
    if (item.type == NativeMenuItem::Type::separator) {
        properties.emplace_back("type", std::string("separator"));
    }
    if (!item.label.empty()) properties.emplace_back("label", escapedLabel(item.label));
    if (!item.enabled) properties.emplace_back("enabled", false);
    if (!item.visible) properties.emplace_back("visible", false);
    if (item.checkable) {
        properties.emplace_back("toggle-type", std::string("checkmark"));
        properties.emplace_back("toggle-state", std::int32_t{item.checked ? 1 : 0});
    }
    if (item.submenu) properties.emplace_back("children-display", std::string("submenu"));
    return properties;
}

NativeMenu::NativeMenu(std::vector<NativeMenuItem> items) {
    // Each parent's place: the parents in the order their first child comes, the root first.
    std::vector<std::int32_t> parents{rootID};
    children_.emplace(rootID, std::pair<std::size_t, std::size_t>{0, 0});
    for (const NativeMenuItem& item : items) {
        const auto [range, added] = children_.try_emplace(item.parent, 0, 0);
        if (added) parents.push_back(item.parent);
        ++range->second.second;
    }
    std::unordered_map<std::int32_t, std::size_t> next;
    next.reserve(parents.size());
    std::size_t begin = 0;
    for (const std::int32_t parent : parents) {
        auto& range = children_[parent];
        range.first = begin;
        next.emplace(parent, begin);
        begin += range.second;
    }
    items_.resize(items.size());
    positions_.reserve(items.size());
    for (NativeMenuItem& item : items) {
        const std::size_t at = next[item.parent]++;
        positions_.emplace(item.id, at);
        items_[at] = std::move(item);
    }
}

std::span<const NativeMenuItem> NativeMenu::children(std::int32_t id) const {
    const auto found = children_.find(id);
    if (found == children_.end()) return {};
    return std::span<const NativeMenuItem>(items_).subspan(found->second.first,
                                                           found->second.second);
}

const NativeMenuItem* NativeMenu::find(std::int32_t id) const {
    const auto found = positions_.find(id);
    return found == positions_.end() ? nullptr : &items_[found->second];
}

std::size_t NativeMenu::countUnder(std::int32_t id, int depth) const {
    if (depth == 0) return 0;
    std::size_t count = 0;
    for (const NativeMenuItem& child : children(id)) {
        ++count;
        if (child.submenu) count += countUnder(child.id, depth < 0 ? depth : depth - 1);
    }
    return count;
}

std::size_t NativeMenuIDs::KeyHash::operator()(const Key& key) const {
    std::size_t hash = std::hash<std::int32_t>{}(key.parent);
    const auto mix = [&hash](std::size_t value) {
        hash ^= value + std::size_t{0x9e3779b9} + (hash << 6) + (hash >> 2);
    };
    mix(key.role ? static_cast<std::size_t>(*key.role) + 1 : 0);
    mix(key.subject);
    mix(key.span);
    return hash;
}

std::optional<std::int32_t> NativeMenuIDs::allot(const Key& key) {
    if (const auto found = ids_.find(key); found != ids_.end()) return found->second;
    if (keys_.size() >= capacity_ || keys_.size() >= maximumIDs) return std::nullopt;
    const auto id = static_cast<std::int32_t>(firstID + static_cast<std::int64_t>(keys_.size()));
    ids_.emplace(key, id);
    keys_.push_back(key);
    return id;
}

std::optional<std::int32_t> NativeMenuIDs::itemFor(const std::string& serviceID, Role role,
                                                   std::int32_t parent) {
    const auto [service, added] = services_.try_emplace(serviceID, serviceIDs_.size());
    if (added) serviceIDs_.push_back(serviceID);
    return allot({parent, role, service->second, 0});
}

std::optional<std::int32_t> NativeMenuIDs::groupFor(std::int32_t parent, std::size_t first,
                                                    std::size_t span) {
    return allot({parent, std::nullopt, first, span});
}

std::optional<std::pair<std::string, NativeMenuIDs::Role>> NativeMenuIDs::owner(
    std::int32_t id) const {
    if (id < firstID) return std::nullopt;
    const auto index = static_cast<std::size_t>(id - firstID);
    if (index >= keys_.size() || !keys_[index].role) return std::nullopt;
    return std::pair(serviceIDs_[keys_[index].subject], *keys_[index].role);
}

NativeMenu nativeMenu(const std::vector<MenuEntry>& entries, NativeMenuIDs& ids,
                      const Translator& translator) {
    std::vector<const VPNService*> services;
    std::size_t others = 0;
    for (const MenuEntry& entry : entries) {
        if (entry.kind == MenuEntry::Kind::row) {
            services.push_back(entry.service.get());
        } else {
            ++others;
        }
    }
    // The top level's room for configurations: what its other items, "More VPNs" and the
    // lines for configurations past the cut leave of a level.
    const std::size_t taken = others + NativeMenuLimits::detailLines + 1;
    const std::size_t room =
        NativeMenuLimits::itemsPerLevel - std::min(NativeMenuLimits::itemsPerLevel, taken);

    std::vector<NativeMenuItem> items;
    items.reserve(services.size() + entries.size() + services.size() / 8);
    std::int32_t nextNotice = firstNoticeID;
    std::int32_t nextSeparator = firstSeparatorID;
    bool configurationsAdded = false;
    for (const MenuEntry& entry : entries) {
        switch (entry.kind) {
            case MenuEntry::Kind::row:
                // The rows stand together in the menu, where the first of them is.
                if (configurationsAdded) break;
                configurationsAdded = true;
                ConfigurationTree(services, ids, translator, items).add(room);
                break;
            case MenuEntry::Kind::separator: {
                NativeMenuItem separator;
                separator.id = nextSeparator++;
                separator.type = NativeMenuItem::Type::separator;
                items.push_back(std::move(separator));
                break;
            }
            case MenuEntry::Kind::item: {
                NativeMenuItem item;
                item.id =
                    entry.command == MenuCommand::none ? nextNotice++ : commandID(entry.command);
                item.label = entry.title;
                item.enabled = entry.enabled;
                item.checkable = entry.checkable;
                item.checked = entry.checked;
                item.command = entry.command;
                items.push_back(std::move(item));
                break;
            }
        }
    }
    return NativeMenu(std::move(items));
}

std::optional<NativeMenuAction> nativeMenuAction(const NativeMenu& menu, const NativeMenuIDs& ids,
                                                 std::int32_t id) {
    const NativeMenuItem* item = menu.find(id);
    if (!item) return std::nullopt;
    NativeMenuAction action;
    if (item->command != MenuCommand::none) {
        action.kind = NativeMenuAction::Kind::command;
        action.command = item->command;
        return action;
    }
    if (const auto owner = ids.owner(id)) {
        if (owner->second == NativeMenuIDs::Role::toggle) {
            action.kind = NativeMenuAction::Kind::toggleService;
        } else if (owner->second == NativeMenuIDs::Role::copyAddress) {
            action.kind = NativeMenuAction::Kind::copyAddress;
        } else {
            return action;
        }
        action.serviceID = owner->first;
    }
    return action;
}

}  // namespace keelbar
