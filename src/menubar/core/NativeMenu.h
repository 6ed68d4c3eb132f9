#pragma once
// The status item's menu for trays that draw it themselves: numbered items in menu order with
// the properties the host shows, numbers that stay with their configuration for the whole run,
// and what choosing an item asks for.

#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <variant>
#include <vector>

#include "menubar/core/MenuEntry.h"
#include "model/Translator.h"

namespace keelbar {

// One item as the host shows it. The defaults are the protocol's: a standard item, enabled,
// visible, that cannot be toggled.
struct NativeMenuItem {
    enum class Type { standard, separator };

    std::int32_t id = 0;
    Type type = Type::standard;
    std::string label;
    bool enabled = true;
    bool visible = true;
    bool checkable = false;
    bool checked = false;
    // A lower-case letter pressed with Control, or empty.
    std::string shortcut;

    bool operator==(const NativeMenuItem&) const = default;
};

// A property's value as the protocol carries it: a boolean, a number, a text, or a shortcut
// as key presses, each a list of modifiers followed by the key.
using MenuPropertyValue =
    std::variant<bool, std::int32_t, std::string, std::vector<std::vector<std::string>>>;
using MenuProperties = std::vector<std::pair<std::string, MenuPropertyValue>>;

// The item's properties that differ from the protocol's defaults, by name in a fixed order.
// The label is escaped so that the host shows its underscores instead of taking them as
// access keys.
MenuProperties menuProperties(const NativeMenuItem& item);

// The menu under its root, whose id is 0: the items in order, and where each id stands.
struct NativeMenu {
    static constexpr std::int32_t rootID = 0;

    std::vector<NativeMenuItem> items;
    std::unordered_map<std::int32_t, std::size_t> positions;

    // The item with this id; none for the root and for ids the menu does not hold.
    const NativeMenuItem* find(std::int32_t id) const;
};

// The numbers of the configurations' items. A configuration keeps its numbers for the whole
// run, also after it leaves the list, so that a late click can never reach another one.
class NativeMenuIDs {
  public:
    static constexpr std::int32_t firstGroup = 1000;
    static constexpr std::int32_t groupSize = 8;
    static constexpr std::int32_t maximumGroups = (INT32_MAX - firstGroup) / groupSize;

    // Which item of a configuration's group an id names.
    enum class Role { toggle = 0, status, address, copyAddress, separator };

    explicit NativeMenuIDs(std::int32_t capacity = maximumGroups) : capacity_(capacity) {}

    // The first id of the configuration's group; none once every group is taken.
    std::optional<std::int32_t> groupFor(const std::string& serviceID);
    // The configuration and role an id stands for, when it is one of theirs.
    std::optional<std::pair<std::string, Role>> owner(std::int32_t id) const;

  private:
    std::int32_t capacity_;
    std::unordered_map<std::string, std::int32_t> groups_;
    std::vector<std::string> serviceIDs_;
};

// The menu for the entries of menuLayout(): each configuration as an item that switches it,
// checked while it is active and disabled where its row's switch would be, then its status,
// its address and "Copy Address" (both hidden while it has none); the notices and commands
// follow as they are. The configurations' texts are in the language of `translator`.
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

// None for an id the menu does not hold; an action of kind none for items that do nothing.
std::optional<NativeMenuAction> nativeMenuAction(const NativeMenu& menu, const NativeMenuIDs& ids,
                                                 std::int32_t id);

}  // namespace keelbar
