#pragma once
// Picks this host's implementations of the menu bar's seams and owns them: the connection
// model's platform, the Qt timer and main queue, the netlink change source, the settings, the
// autostart login item, the program launcher and the self-installation.

#include <memory>

#include "install/MoverInstaller.h"
#include "install/linux/MoverLinuxSystem.h"
#include "install/qt/MoverQtDesktop.h"
#include "main/HostPlatform.h"
#include "menubar/core/DesktopServices.h"
#include "menubar/qt/QSettingsUserDefaults.h"
#include "menubar/qt/QtMainLoopTimer.h"
#include "menubar/qt/QtMainQueue.h"
#include "menubar/qt/QtNetworkChangeSource.h"
#include "menubar/qt/QtProgramLauncher.h"

namespace keelbar {

class MenuBarPlatform {
  public:
    // Needs the QApplication to exist.
    MenuBarPlatform();

    HostPlatform host{HostPlatform::Mode::menuBar};
    QtMainLoopTimer timer;
    QtNetworkChangeSource changes{host.backend()};
    QtMainQueue mainQueue;
    QSettingsUserDefaults defaults;
    QtProgramLauncher programs;
    std::unique_ptr<LoginItem> loginItem;
    // The desktop goes first when these are destroyed: it waits for a background eject, which
    // still uses the system.
    MoverLinuxSystem moverSystem;
    MoverQtDesktop moverDesktop;
    MoverInstaller installer{moverSystem, moverDesktop, host.clock()};
    // No system settings pane for menu-bar icons exists on this host.
    static constexpr bool hasMenuBarSettings = false;
};

}  // namespace keelbar
