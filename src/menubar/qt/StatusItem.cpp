#include "menubar/qt/StatusItem.h"

#include <QGuiApplication>
#include <QScreen>

#include "menubar/qt/QtColours.h"
#include "menubar/qt/SymbolIconEngine.h"
#include "menubar/qt/Symbols.h"

namespace keelbar {

namespace {

// Qt's screen coordinates grow downwards from the top of the primary screen; the placement
// is told with y growing upwards from its bottom.
Rect flipped(const QRect& r, int primaryHeight) {
    return {static_cast<double>(r.x()), static_cast<double>(primaryHeight - (r.y() + r.height())),
            static_cast<double>(r.width()), static_cast<double>(r.height())};
}

}  // namespace

StatusItem::StatusItem() {
    QObject::connect(&tray_, &QSystemTrayIcon::activated, this,
                     [this](QSystemTrayIcon::ActivationReason reason) {
                         if (reason == QSystemTrayIcon::Trigger ||
                             reason == QSystemTrayIcon::Context ||
                             reason == QSystemTrayIcon::DoubleClick) {
                             emit clicked();
                         }
                     });
}

void StatusItem::apply(const StatusItemLook& look) {
    if (Symbols::exists(look.symbolName)) {
        std::optional<QColor> colour;
        if (look.paletteColour) {
            colour = QtColours::resolve({*look.paletteColour}, QGuiApplication::palette());
        }
        tray_.setIcon(QIcon(new SymbolIconEngine(look.symbolName, colour)));
    } else {
        tray_.setIcon(QIcon());
    }
    title_ = QString::fromStdString(look.title);
    tray_.setToolTip(QString::fromStdString(look.toolTip));
    look_ = look;
    if (!tray_.isVisible()) tray_.show();
}

IconPlacement StatusItem::placement() const {
    IconPlacement placement;
    placement.hasButton = QSystemTrayIcon::isSystemTrayAvailable();
    const QRect geometry = tray_.geometry();
    const QScreen* primary = QGuiApplication::primaryScreen();
    if (geometry.isEmpty() || !primary) return placement;
    const int primaryHeight = primary->geometry().height();
    placement.window = flipped(geometry, primaryHeight);
    placement.windowIsVisible = tray_.isVisible();
    // The screen that holds most of the icon, as a window's screen is chosen.
    const QScreen* best = nullptr;
    qint64 bestArea = 0;
    for (const QScreen* screen : QGuiApplication::screens()) {
        const QRect overlap = screen->geometry().intersected(geometry);
        const qint64 area = qint64(overlap.width()) * overlap.height();
        if (area > bestArea) {
            best = screen;
            bestArea = area;
        }
    }
    if (!best) best = QGuiApplication::screenAt(geometry.center());
    if (best) placement.screen = ScreenGeometry{flipped(best->geometry(), primaryHeight), {}, {}};
    return placement;
}

QPoint StatusItem::pointUnderIcon() const {
    const QRect geometry = tray_.geometry();
    return {geometry.left(), geometry.bottom() + 1};
}

}  // namespace keelbar
