/*
 * Picks the screen that holds the anchor and lets the placement code choose the menu's rectangle
 * within it, converting rectangles both ways.
 */
#include "menubar/qt/MenuOnScreen.h"

#include <QGuiApplication>
#include <QScreen>
#include <QStyle>

#include "menubar/core/MenuPlacement.h"

namespace keelbar {

namespace {

Rect rectOf(const QRect& r) {
    return {r.x(), r.y(), r.width(), r.height()};
}

}  // namespace

QRect menuBeside(const QMenu& menu, const QRect& anchor, const QSize& size) {
    // An anchor whose centre lies on no screen uses the primary one; with no screen at all the
    // menu starts at the anchor's bottom left, unfitted.
    const QScreen* screen = QGuiApplication::screenAt(anchor.center());
    if (!screen) screen = QGuiApplication::primaryScreen();
    if (!screen) return {anchor.bottomLeft(), size};
    // Qt keeps pop-up menus this far inside the screen's edges.
    const int frame = menu.style()->pixelMetric(QStyle::PM_MenuDesktopFrameWidth, nullptr, &menu);
    // With a frame of 2, a 1920 by 1080 screen at 0,0 shrinks to 1916 by 1076 at 2,2.
    const QMargins inside(frame, frame, frame, frame);
    const Rect r = MenuPlacement::place(rectOf(anchor), rectOf(screen->geometry() - inside),
                                        rectOf(screen->availableGeometry() - inside),
                                        {size.width(), size.height()});
    return {r.x, r.y, r.width, r.height};
}

}  // namespace keelbar
