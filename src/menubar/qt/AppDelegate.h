#pragma once
// The menu-bar application: owns the status item, its menu, the VPN manager, the rows of the
// menu now built and the settings; ties them together when launching has finished and
// carries out the menu's commands.

#include <QMenu>
#include <QObject>
#include <vector>

#include "menubar/core/MenuBarContext.h"
#include "menubar/qt/StatusItem.h"
#include "menubar/qt/VPNRowView.h"
#include "model/VPNManager.h"

namespace keelbar {

class AppDelegate : public QObject {
  public:
    explicit AppDelegate(MenuBarContext context);

    // Attaches the menu, installs the change handler, starts monitoring, then performs the
    // eject, the first-run duties or the move offer.
    void applicationDidFinishLaunching();

    void updateStatusItem();
    bool showsName();
    bool iconIsVisible();
    // Opens the menu under the icon when it can be seen, else at the pointer.
    void showMenu();

    // The menu's callbacks, called as it opens and closes.
    void menuNeedsUpdate();
    void menuWillOpen();
    void menuDidClose();

    void toggleShowsName();
    void toggleLoginItem();
    void showAbout();
    void openVPNSettings();

    StatusItem& statusItem() { return statusItem_; }
    QMenu& menu() { return menu_; }
    VPNManager& manager() { return manager_; }
    const std::vector<VPNRowView*>& rows() const { return rows_; }

  private:
    void showWelcome();
    void openMenuFromIcon();

    MenuBarContext context_;
    StatusItem statusItem_;
    QMenu menu_;
    VPNManager manager_;
    std::vector<VPNRowView*> rows_;
    Settings& settings_;
};

}  // namespace keelbar
