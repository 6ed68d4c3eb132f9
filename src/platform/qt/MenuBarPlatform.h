#pragma once
// Picks this host's implementations of the menu bar's seams and owns them: the connection
// model's platform, the Qt timer and main queue, the netlink change source, the settings, the
// autostart login item, the program launcher and the self-installation.

#include <memory>

#include "HostPlatform.h"
#include "Installer.h"
#include "LoginItem.h"
#include "QSettingsUserDefaults.h"
#include "QtMainLoopTimer.h"
#include "QtMainQueue.h"
#include "QtNetworkChangeSource.h"
#include "QtProgramLauncher.h"

namespace keelbar {

class MenuBarPlatform {
  public:
    // Needs the QApplication to exist.
    MenuBarPlatform();

    HostPlatform host;
    QtMainLoopTimer timer;
    QtNetworkChangeSource changes;
    QtMainQueue mainQueue;
    QSettingsUserDefaults defaults;
    QtProgramLauncher programs;
    std::unique_ptr<LoginItem> loginItem;
    std::unique_ptr<Installer> installer;
    // No system settings pane for menu-bar icons exists on this host.
    static constexpr bool hasMenuBarSettings = false;
};

}  // namespace keelbar
