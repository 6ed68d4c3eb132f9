#pragma once
// The program's icon in the tray, whichever protocol shows it: it shows the status item's look
// and, on hosts that draw the menu themselves, the native menu; it tells the application of
// clicks and of the host's use of that menu.

#include <QPoint>
#include <cstdint>
#include <optional>
#include <string>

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
    // A host that draws no menu of its own on this click asked for the native menu at a point
    // on the screen, in Qt's coordinates.
    virtual void nativeMenuRequestedAt(QPoint point) = 0;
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
    // The tray draws the names beside the icon.
    virtual bool drawsLabels() const = 0;
    // Shows the look; the first call puts the icon in the tray.
    virtual void apply(const StatusItemLook& look) = 0;
    // The menu for hosts that draw it; trays that leave the menu to the program ignore it.
    virtual void setNativeMenu(NativeMenu menu) = 0;
    virtual bool iconIsVisible() = 0;
    // Opens the menu at the icon: asks the host to open its own where it draws the menu, else
    // opens `menu` beside the icon. False where the tray can do neither.
    virtual bool openMenuAtIcon(PopupMenu& menu) = 0;
    // The activation token the host gave with its latest click, once: a window the click opens
    // uses it to come to the front, and it is not kept for a later one.
    virtual std::optional<std::string> takeActivationToken() = 0;
    // The latest click opens no window: the host is told so and stops waiting for one.
    virtual void declineActivationToken() = 0;
};

}  // namespace keelbar
