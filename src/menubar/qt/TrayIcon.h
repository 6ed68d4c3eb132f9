#pragma once
// The program's icon in the tray, whichever protocol shows it: it shows the status item's look
// and, on hosts that draw the menu themselves, the native menu; it tells the application of
// clicks and of the host's use of that menu.

#include <cstdint>

#include "menubar/core/NativeMenu.h"
#include "menubar/core/StatusItemLook.h"
#include "menubar/core/TrayKind.h"
#include "menubar/qt/PopupMenu.h"

namespace keelbar {

// What the tray tells the application. Every call comes on the main thread.
class TrayIconListener {
  public:
    virtual ~TrayIconListener() = default;
    // Another kind of tray shows the icon now; it needs the look and the native menu again.
    virtual void trayChanged() = 0;
    // A click on the icon, on a tray that leaves the menu to the program.
    virtual void trayClicked() = 0;
    // The host is about to show the native menu.
    virtual void nativeMenuAboutToShow() = 0;
    // The host opened (true) or closed the native menu.
    virtual void nativeMenuShown(bool shown) = 0;
    // An item of `menu`, the native menu given last, was chosen.
    virtual void nativeMenuChosen(const NativeMenu& menu, std::int32_t id) = 0;
};

class TrayIcon {
  public:
    virtual ~TrayIcon() = default;
    virtual void setListener(TrayIconListener* listener) = 0;
    virtual TrayKind kind() const = 0;
    // Shows the look; the first call puts the icon in the tray.
    virtual void apply(const StatusItemLook& look) = 0;
    // The menu for hosts that draw it; trays that leave the menu to the program ignore it.
    virtual void setNativeMenu(NativeMenu menu) = 0;
    virtual bool iconIsVisible() = 0;
    // Opens the menu at the icon: asks the host to open its own where it draws the menu, else
    // opens `menu` beside the icon. False where the tray can do neither.
    virtual bool openMenuAtIcon(PopupMenu& menu) = 0;
};

}  // namespace keelbar
