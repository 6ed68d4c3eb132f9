/*
 * Turns a look into a tray icon. When a look follows the panel's colour, apply() first samples the
 * background, because drawingFor() picks the shield's ink from it; the resulting Drawing is
 * compared with the last one, and an equal one leaves the icon alone. placement() keeps nothing:
 * it reads the tray's geometry on each call and pairs it with a screen.
 */
#include "menubar/qt/StatusItem.h"

#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <vector>

#include "menubar/qt/PlainToolTip.h"
#include "menubar/qt/QtColours.h"
#include "menubar/qt/SymbolIconEngine.h"

namespace keelbar {

namespace {

Rect rectOf(const QRect& r) {
    return {r.x(), r.y(), r.width(), r.height()};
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
    if (look.followsPanelColour) sampleBackground();
    const Drawing drawing = drawingFor(look);
    // drawing_ is empty at the first call and so counts as different: the icon is set before the
    // tray is shown below.
    if (drawing != drawing_) {
        tray_.setIcon(QIcon(new SymbolIconEngine(drawing.symbol, drawing.ink, drawing.outline)));
        drawing_ = drawing;
    }
    const QString toolTip = plainToolTip(QString::fromStdString(look.toolTip));
    if (!look_ || look_->toolTip != look.toolTip) tray_.setToolTip(toolTip);
    title_ = QString::fromStdString(look.title);
    look_ = look;
    if (!tray_.isVisible()) tray_.show();
}

StatusItem::Drawing StatusItem::drawingFor(const StatusItemLook& look) {
    const QPalette palette = QGuiApplication::palette();
    // A palette colour is drawn as it is, without an outline; the sampled background matters only
    // to looks that name none.
    if (look.paletteColour) {
        return {look.symbol, QtColours::resolve({*look.paletteColour}, palette), std::nullopt};
    }
    const ShieldInk ink = SemanticColours::idleShieldInk(
        background_, QtColours::value(palette.color(QPalette::WindowText)));
    std::optional<QColor> outline;
    if (ink.outline) outline = QtColours::colour(*ink.outline);
    return {look.symbol, QtColours::colour(ink.ink), outline};
}

void StatusItem::sampleBackground() {
    const QRect geometry = tray_.geometry();
    // One sample serves as long as the icon keeps its rectangle. While no background is known, the
    // same rectangle is tried again at each call.
    if (geometry.isEmpty() || (background_ && geometry == sampledAt_)) return;
    QScreen* screen = QGuiApplication::screenAt(geometry.center());
    if (!screen) return;
    sampledAt_ = geometry;
    // The corners of the icon lie outside the shield, so they show the tray behind it.
    const QPoint origin = geometry.topLeft() - screen->geometry().topLeft();
    // The grab counts from the screen's own top left: an icon at x 2000 on a screen that starts at
    // 1920 is grabbed from 80.
    const QImage image =
        screen->grabWindow(0, origin.x(), origin.y(), geometry.width(), geometry.height())
            .toImage();
    if (image.isNull()) return;
    // Taken from the image, not the geometry, since a scaled screen can give more pixels: 22 wide
    // at scale 2 makes 44, and right is 43.
    const int right = image.width() - 1;
    const int bottom = image.height() - 1;
    std::vector<ColourValue> corners;
    for (const QPoint corner :
         {QPoint(0, 0), QPoint(right, 0), QPoint(0, bottom), QPoint(right, bottom)}) {
        corners.push_back(QtColours::value(image.pixelColor(corner)));
    }
    background_ = SemanticColours::uniformBackground(corners);
}

IconPlacement StatusItem::placement() const {
    IconPlacement placement;
    placement.hasButton = QSystemTrayIcon::isSystemTrayAvailable();
    const QRect geometry = tray_.geometry();
    // hasButton is set already, so even without a rectangle the result tells whether there is a
    // tray.
    if (geometry.isEmpty()) return placement;
    placement.window = rectOf(geometry);
    placement.windowIsVisible = tray_.isVisible();
    // The screen that holds most of the icon, as a window's screen is chosen.
    const QScreen* best = nullptr;
    qint64 bestArea = 0;
    for (const QScreen* screen : QGuiApplication::screens()) {
        const QRect overlap = screen->geometry().intersected(geometry);
        const qint64 area = qint64(overlap.width()) * overlap.height();
        // An icon 24 by 24 at x 1910, over a screen edge at 1920, has 10 * 24 = 240 on the left
        // screen and 14 * 24 = 336 on the right, which wins. On a tie the screen listed first
        // stays.
        if (area > bestArea) {
            best = screen;
            bestArea = area;
        }
    }
    if (!best) best = QGuiApplication::screenAt(geometry.center());
    if (best) placement.screen = ScreenGeometry{rectOf(best->geometry()), {}, {}};
    return placement;
}

}  // namespace keelbar
