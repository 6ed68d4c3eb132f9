#pragma once
// The status item's menu as data: the commands it can send and its entries.

#include <memory>
#include <string>

#include "model/VPNService.h"

namespace keelbar {

// The commands the status item's menu can send; quit stays last.
enum class MenuCommand {
    none,
    toggleShowsName,
    toggleLoginItem,
    openVPNSettings,
    showAbout,
    toggleNotifiesDrops,
    quit
};

// One item of the status item's menu: a VPN row, a separator, or a titled item with its
// command, state and shortcut.
struct MenuEntry {
    enum class Kind { row, separator, item };

    Kind kind = Kind::item;
    // Set for rows only.
    std::shared_ptr<VPNService> service;
    std::string title;
    MenuCommand command = MenuCommand::none;
    bool enabled = true;
    bool checkable = false;
    bool checked = false;
    // The keyboard shortcut: a single lower-case letter pressed with the platform's command
    // modifier (Ctrl here), or empty.
    std::string shortcut;

    bool operator==(const MenuEntry&) const = default;
};

}  // namespace keelbar
