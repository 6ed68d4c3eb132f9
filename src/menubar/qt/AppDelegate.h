#pragma once
// The menu-bar application: owns the menu, the VPN manager, the rows of the menu now built and
// the settings, and works through the tray icon it is given; ties them together when launching
// has finished, carries out the menu's commands, from its own menu or the host's, and hands
// what each change of the connections has to tell to the notifier.

#include <QObject>
#include <QPointer>
#include <optional>
#include <string>
#include <vector>

#include "menubar/core/ConnectionNotices.h"
#include "menubar/core/MenuBarContext.h"
#include "menubar/core/MenuLayout.h"
#include "menubar/core/NativeMenu.h"
#include "menubar/core/NativeMenuPresence.h"
#include "menubar/core/SwitchPacing.h"
#include "menubar/qt/MenuWindow.h"
#include "menubar/qt/NativeMenuView.h"
#include "menubar/qt/PopupMenu.h"
#include "menubar/qt/TrayIcon.h"
#include "menubar/qt/VPNRowList.h"
#include "menubar/qt/VPNRowView.h"
#include "model/VPNManager.h"

namespace keelbar {

class AppDelegate : public QObject, private TrayIconListener {
  public:
    AppDelegate(MenuBarContext context, TrayIcon& tray);
    ~AppDelegate() override;

    // Attaches the menu, installs the change handler, starts monitoring, then performs the
    // eject, the first-run duties or the move offer.
    void applicationDidFinishLaunching();

    void updateStatusItem();
    bool showsName();
    bool notifiesDrops();
    bool iconIsVisible();
    // Opens the menu: the tray's at the icon where it can be asked, else the menu window.
    // What a later start of the program and the welcome's button ask for.
    void showMenu();

    // The menu's callbacks, called as it opens and closes.
    void menuNeedsUpdate();
    void menuWillOpen();
    void menuDidClose();

    void toggleShowsName();
    void toggleNotifiesDrops();
    void toggleLoginItem();
    void showAbout();
    void openVPNSettings();

    PopupMenu& menu() { return menu_; }
    // The native menu as the program draws it: at a point for a host that draws none on a
    // click, and in the menu window.
    NativeMenuView& nativeMenuView() { return nativeView_; }
    MenuWindow& menuWindow() { return menuWindow_; }
    VPNManager& manager() { return manager_; }
    // The rows of the menu now built that are on screen, in the order of the services; none
    // while the menu is closed.
    std::vector<VPNRowView*> rows() const;
    // The list that holds the rows of the menu now built; none without configurations.
    VPNRowList* rowList() const { return rowList_; }

  private:
    void showWelcome();
    void openMenuFromIcon();
    void perform(MenuCommand command);
    // Gives hosts that draw the menu themselves, and the program's own native views while
    // open, the menu of this moment.
    void updateNativeMenu();
    NativeMenu currentNativeMenu();
    void showMenuWindow();
    // The settings the menu offers: "Show Name" only where the tray draws the names, "VPN
    // Settings…" only where a settings program is installed.
    MenuOptions menuOptions();
    std::optional<ProgramInvocation> settingsProgram();
    // Looks for a settings program again as a menu opens; true when that changed.
    bool lookForSettings();
    // Shows what the connections' change has to tell.
    void notifyChanges();
    // Tells the manager whether the host shows the native menu now, and looks again when an
    // announced menu stops counting as shown.
    void updateNativeMenuPresence();
    // Switches the configuration of a native menu's item, at most as fast as a person clicks.
    void switchPaced(const std::string& serviceID);
    void toggleService(const std::string& serviceID);

    void trayChanged() override;
    void trayClicked() override;
    void nativeMenuRequestedAt(QPoint point) override;
    void nativeMenuAboutToShow() override;
    void nativeMenuShown(bool shown) override;
    void nativeMenuChosen(const NativeMenu& menu, std::int32_t id) override;

    MenuBarContext context_;
    TrayIcon& tray_;
    PopupMenu menu_;
    VPNManager manager_;
    QPointer<VPNRowList> rowList_;
    // The entries the menu was built from, its rows standing as one entry without a service.
    std::vector<MenuEntry> builtShape_;
    Settings& settings_;
    NativeMenuIDs nativeIDs_;
    // The native menu last given to the program's own views; their ids are its ids.
    NativeMenu ownNativeMenu_;
    NativeMenuView nativeView_;
    MenuWindow menuWindow_;
    NativeMenuPresence nativePresence_;
    SwitchPacing switchPacing_;
    ConnectionNotices notices_;
    std::optional<EventLoop::TimerID> presenceTimer_;
    bool settingsInstalled_ = true;
};

}  // namespace keelbar
