#include "menubar/qt/PopupMenu.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QScreen>

#include "menubar/core/MenuPlacement.h"

namespace keelbar {

namespace {

Rect rectOf(const QRect& r) {
    return {r.x(), r.y(), r.width(), r.height()};
}

}  // namespace

void PopupMenu::popupBeside(const QRect& anchor) {
    if (build_) build_();
    QScreen* screen = QGuiApplication::screenAt(anchor.center());
    if (!screen) screen = QGuiApplication::primaryScreen();
    if (!screen) {
        builtForOpening_ = true;
        popup(anchor.bottomLeft());
        builtForOpening_ = false;
        return;
    }
    const QSize natural = sizeHint();
    const Rect placed = MenuPlacement::place(rectOf(anchor), rectOf(screen->geometry()),
                                             rectOf(screen->availableGeometry()),
                                             {natural.width(), natural.height()});
    fitHeight(placed.height);
    builtForOpening_ = true;
    popup(QPoint(placed.x, placed.y));
    builtForOpening_ = false;
}

void PopupMenu::fitHeight(int height) {
    const int excess = sizeHint().height() - height;
    if (excess <= 0 || !rows_) return;
    rows_->setMaximumHeight(rows_->viewportHeight() - excess);
}

void PopupMenu::keyPressEvent(QKeyEvent* event) {
    // A pop-up menu takes the keyboard, so the shortcuts of its own items never reach the
    // application's shortcut handling: they are matched here.
    const QKeySequence pressed(event->keyCombination());
    for (QAction* action : actions()) {
        if (!action->isEnabled() || action->shortcut().isEmpty()) continue;
        if (action->shortcut().matches(pressed) == QKeySequence::ExactMatch) {
            event->accept();
            close();
            action->trigger();
            return;
        }
    }
    QMenu::keyPressEvent(event);
}

}  // namespace keelbar
