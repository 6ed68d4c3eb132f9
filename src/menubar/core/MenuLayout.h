#pragma once
// The items of the status item's menu, top to bottom, for the services of this moment, the
// "Show Name in Menu Bar" and "Notify When a VPN Drops" settings, the login item's state and
// the back end's, in the language of the translator and the words of the desktop it runs on.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "menubar/core/HostTexts.h"
#include "menubar/core/MenuEntry.h"
#include "model/Translator.h"
#include "model/VPNService.h"

namespace keelbar {

// Where the configurations come from, as far as the menu tells.
struct BackendState {
    // Why the back end cannot be read; the menu then says so in place of the rows.
    std::optional<std::string> unreachable;
    // The configurations are the stand-in's demo ones.
    bool isDemo = false;
};

// The rest the menu shows, each as it is when not given.
struct MenuOptions {
    // The "Notify When a VPN Drops" setting.
    bool notifiesDrops = true;
    // The host draws a label beside the tray icon: only then is "Show Name in …" offered.
    bool hostDrawsLabels = true;
    // One of the settings programs is installed: else a disabled line names the package to
    // install in place of "VPN Settings…", which would do nothing.
    bool settingsInstalled = true;
    // The configurations stand as one entry of kind row, without a service, where the tray
    // shows them in a list of its own: no entry is made for each of them.
    bool rowsAsOne = false;
};

// The line that stands for "VPN Settings…" where no settings program is installed.
std::string settingsMissingText(const Translator& translator);

std::vector<MenuEntry> menuLayout(const std::vector<std::shared_ptr<VPNService>>& services,
                                  bool showsName, bool opensAtLogin, const Translator& translator,
                                  const BackendState& backend = {},
                                  DesktopHost host = DesktopHost::macOS,
                                  const MenuOptions& options = {});

}  // namespace keelbar
