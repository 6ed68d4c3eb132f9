#pragma once
// The program's icon in the system tray: shows a status-item look (symbol, colour, tooltip,
// title), changing only what differs from the look it shows, and tells where the icon is so
// that the menu can open beside it. The idle shield takes a colour that stands out from the
// tray's background, sampled around the icon.

#include <QObject>
#include <QString>
#include <QSystemTrayIcon>
#include <optional>

#include "menubar/core/Colours.h"
#include "menubar/core/Geometry.h"
#include "menubar/core/StatusItemLook.h"

namespace keelbar {

class StatusItem : public QObject {
    Q_OBJECT

  public:
    StatusItem();

    // Shows the look; the first call puts the icon in the tray.
    void apply(const StatusItemLook& look);

    // The connected names beside the shield. Tray icons here carry no text, so the title is
    // kept for those that can show it.
    const QString& title() const { return title_; }
    const std::optional<StatusItemLook>& look() const { return look_; }
    QSystemTrayIcon& tray() { return tray_; }
    // The tray's background as last sampled; none while not known.
    const std::optional<ColourValue>& trayBackground() const { return background_; }

    // Where the icon is, in screen coordinates.
    IconPlacement placement() const;
    // The icon's rectangle on screen; empty when the tray does not tell.
    QRect iconGeometry() const { return tray_.geometry(); }

  signals:
    // A click on the icon, with any button.
    void clicked();

  private:
    // What the icon is drawn from; a new icon is made only when this changes.
    struct Drawing {
        Symbol symbol;
        QColor ink;
        std::optional<QColor> outline;

        bool operator==(const Drawing&) const = default;
    };

    Drawing drawingFor(const StatusItemLook& look);
    void sampleBackground();

    QSystemTrayIcon tray_;
    QString title_;
    std::optional<StatusItemLook> look_;
    std::optional<Drawing> drawing_;
    std::optional<ColourValue> background_;
    QRect sampledAt_;
};

}  // namespace keelbar
