#pragma once
// The items of the status item's menu, top to bottom, for the services of this moment, the
// "Show Name in Menu Bar" setting and the login item's state.

#include <memory>
#include <vector>

#include "MenuEntry.h"
#include "VPNService.h"

namespace keelbar {

std::vector<MenuEntry> menuLayout(const std::vector<std::shared_ptr<VPNService>>& services,
                                  bool showsName, bool opensAtLogin);

}  // namespace keelbar
