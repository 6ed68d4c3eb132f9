#pragma once
// One item of the status item's menu: a VPN row, a separator, or a titled item with its
// command, state and key equivalent.

#include <memory>
#include <string>

#include "menubar/core/MenuCommand.h"
#include "model/VPNService.h"

namespace keelbar {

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
    // A single lower-case letter pressed with the platform's command modifier, or empty.
    std::string keyEquivalent;

    bool operator==(const MenuEntry&) const = default;
};

}  // namespace keelbar
