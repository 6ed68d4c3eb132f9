#pragma once
// The status item's menu for trays that draw it themselves: a tree of numbered items with the
// properties the host shows, numbers that each name one thing for the whole run, and what
// choosing an item asks for. Every level of the tree fits a small screen in one column,
// whatever the number of configurations.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <unordered_map>
#include <utility>
#include <variant>
#include <vector>

#include "menubar/core/MenuEntry.h"
#include "model/Translator.h"

namespace keelbar {

// One item as the host shows it. The defaults are the protocol's: a standard item, enabled,
// visible, that cannot be toggled and opens no submenu.
struct NativeMenuItem {
    enum class Type { standard, separator };

    std::int32_t id = 0;
    // The item whose submenu holds this one; the root's id, 0, for the top level.
    std::int32_t parent = 0;
    Type type = Type::standard;
    std::string label;
    bool enabled = true;
    bool visible = true;
    bool checkable = false;
    bool checked = false;
    // It opens a submenu: the items whose parent it is.
    bool submenu = false;
    // What choosing it sends, for the items of commands.
    MenuCommand command = MenuCommand::none;

    bool operator==(const NativeMenuItem&) const = default;
};

// A property's value as the protocol carries it: a boolean, a number or a text.
using MenuPropertyValue = std::variant<bool, std::int32_t, std::string>;
using MenuProperties = std::vector<std::pair<std::string, MenuPropertyValue>>;

// The item's properties that differ from the protocol's defaults, by name in a fixed order.
// The label is escaped so that the host shows its underscores instead of taking them as
// access keys. No item has a shortcut: hosts show one beside the item but do not act on it.
MenuProperties menuProperties(const NativeMenuItem& item);

// The menu as a tree under its root, whose id is 0. To walk it, start at the root:
// children(rootID) is the top level in order, and each item with `submenu` set has its own
// items in children(item.id), in order.
class NativeMenu {
  public:
    static constexpr std::int32_t rootID = 0;

    NativeMenu() = default;
    // The menu of `items`: each has an id of its own, other than the root's, and its parent
    // is the root or an item of the list with `submenu` set; each parent's children come in
    // the order given.
    explicit NativeMenu(std::vector<NativeMenuItem> items);

    // Every item, the children of each parent together: the top level first, then the
    // submenus' items, each submenu's after its parent's.
    const std::vector<NativeMenuItem>& items() const { return items_; }
    // The items right under `id`, in order; none for an item without a submenu and for ids
    // the menu does not hold.
    std::span<const NativeMenuItem> children(std::int32_t id) const;
    // The item with this id; none for the root and for ids the menu does not hold.
    const NativeMenuItem* find(std::int32_t id) const;
    // The root, or an item of the menu.
    bool holds(std::int32_t id) const { return id == rootID || find(id) != nullptr; }
    // How many items lie under `id` down to `depth` levels below it, or at any depth for a
    // negative one.
    std::size_t countUnder(std::int32_t id, int depth) const;

  private:
    std::vector<NativeMenuItem> items_;
    std::unordered_map<std::int32_t, std::size_t> positions_;
    // Where each parent's children begin in items_, and how many they are.
    std::unordered_map<std::int32_t, std::pair<std::size_t, std::size_t>> children_;
};

// How big the tree's levels may be. Hosts draw each level as one column and make it as tall
// as its items (Plasma), or split a taller one into columns across the screen (LXQt), so no
// level may hold more items than fit the smallest screen in common use, 768 px tall. The menu
// has that less the panel (Plasma's is 44 px by default, GNOME's top bar and LXQt's panel
// 32 px), 724 px at least. Hosts draw an item 22 px (LXQt) to 30 px (Plasma's Breeze, GNOME
// Shell) tall, a separator 8 to 13 px, and a frame of up to 12 px around the menu: 24 items of
// 30 px fill 724 px, and counting each separator as a whole item leaves room for the frame.
struct NativeMenuLimits {
    // The most items any level holds, counting separators and hidden items.
    static constexpr std::size_t itemsPerLevel = 24;
    // The top level's lines for the configurations that must be seen there although they sort
    // past its cut, and for their details: enough for one that is up, with its address and
    // "Copy Address", and one whose last switch failed, with the reason.
    static constexpr std::size_t detailLines = 5;
};

// The numbers of the configurations' items and of the submenus that group them, allotted as
// they are first needed. A number names one thing for the whole run: one configuration's item
// in one role and one place, or one submenu, so that a late click can never reach another
// configuration. The same configuration's item in another submenu has a number of its own:
// hosts keep an item in the menu they first read it into, and lose one that moved once the
// menu it left is read again.
class NativeMenuIDs {
  public:
    static constexpr std::int32_t firstID = 1000;
    static constexpr std::size_t maximumIDs = std::size_t{INT32_MAX} - firstID + 1;

    // Which item of a configuration an id names: the item that switches it, its address, the
    // item that copies the address, the reason its last switch failed.
    enum class Role { toggle, address, copyAddress, failure };

    explicit NativeMenuIDs(std::size_t capacity = maximumIDs) : capacity_(capacity) {}

    // The id of the configuration's item in `role` under `parent`; none once every id is
    // taken.
    std::optional<std::int32_t> itemFor(const std::string& serviceID, Role role,
                                        std::int32_t parent);
    // The id of the submenu under `parent` that holds, of the list's configurations, those
    // from position `first` on, `span` of them at most; none once every id is taken.
    std::optional<std::int32_t> groupFor(std::int32_t parent, std::size_t first, std::size_t span);
    // The configuration and role an id stands for, when it is one of theirs.
    std::optional<std::pair<std::string, Role>> owner(std::int32_t id) const;

  private:
    // What one id names: a configuration's item (`subject` the configuration's number in
    // serviceIDs_, `span` 0) or a submenu (`subject` its first position).
    struct Key {
        std::int32_t parent = 0;
        std::optional<Role> role;
        std::size_t subject = 0;
        std::size_t span = 0;

        bool operator==(const Key&) const = default;
    };
    struct KeyHash {
        std::size_t operator()(const Key& key) const;
    };

    std::optional<std::int32_t> allot(const Key& key);

    std::size_t capacity_;
    std::unordered_map<Key, std::int32_t, KeyHash> ids_;
    std::vector<Key> keys_;
    std::unordered_map<std::string, std::size_t> services_;
    std::vector<std::string> serviceIDs_;
};

// The menu for the entries of menuLayout(). Each configuration is one item that switches it,
// labelled with its name and status as its row shows them, checked while it is active and
// disabled where its row's switch would be. The top level holds the first configurations,
// as many as leave room for the notices, the commands, "More VPNs" and
// NativeMenuLimits::detailLines; all of them when only one more would be left over. The
// configurations that are up, coming up or going down, then those whose last switch failed,
// each while its lines fit in detailLines, are shown at the top level with their details,
// also where they sort past that cut, so that what they are doing can be seen without opening
// a submenu: under one that is up or coming up its address and "Copy Address" (hidden while it
// has none), under one that failed the reason. The others go into the submenu "More VPNs", split
// into nested submenus of at most NativeMenuLimits::itemsPerLevel each, labelled by the first and
// the last name they hold; each submenu holds a fixed stretch of the list, so that a
// configuration that comes to the top level or leaves it changes only its own. The notices and
// commands follow as they are. The texts are in the language of `translator`.
NativeMenu nativeMenu(const std::vector<MenuEntry>& entries, NativeMenuIDs& ids,
                      const Translator& translator);

// What choosing an item asks for.
struct NativeMenuAction {
    enum class Kind { none, toggleService, copyAddress, command };

    Kind kind = Kind::none;
    std::string serviceID;
    MenuCommand command = MenuCommand::none;

    bool operator==(const NativeMenuAction&) const = default;
};

// None for an id the menu does not hold; an action of kind none for items that do nothing
// when chosen: lines that only show something, and the items that open submenus.
std::optional<NativeMenuAction> nativeMenuAction(const NativeMenu& menu, const NativeMenuIDs& ids,
                                                 std::int32_t id);

}  // namespace keelbar
