#pragma once
// The program's icon in the system tray: shows a status-item look (symbol, colour, tooltip,
// title), and tells where the icon is so that the menu can open under it.

#include <QObject>
#include <QString>
#include <QSystemTrayIcon>
#include <optional>

#include "menubar/core/Geometry.h"
#include "menubar/core/StatusItemLook.h"

namespace keelbar {

class StatusItem : public QObject {
    Q_OBJECT

  public:
    StatusItem();

    // Draws the look; the first call puts the icon in the tray.
    void apply(const StatusItemLook& look);

    // The connected names beside the shield. Tray icons here carry no text, so the title is
    // kept for those that can show it.
    const QString& title() const { return title_; }
    const std::optional<StatusItemLook>& look() const { return look_; }
    QSystemTrayIcon& tray() { return tray_; }

    // Where the icon is, in screen coordinates with y growing upwards.
    IconPlacement placement() const;
    // The point below the icon's lower left corner, in Qt's screen coordinates.
    QPoint pointUnderIcon() const;

  signals:
    // A click on the icon, with any button.
    void clicked();

  private:
    QSystemTrayIcon tray_;
    QString title_;
    std::optional<StatusItemLook> look_;
};

}  // namespace keelbar
