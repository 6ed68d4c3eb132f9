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
    const int around = heightAroundRows();
    const Size natural{sizeHint().width(), around + (rows_ ? rows_->contentHeight() : 0)};
    const Rect placed = MenuPlacement::place(rectOf(anchor), rectOf(screen->geometry()),
                                             rectOf(screen->availableGeometry()), natural);
    if (rows_) rows_->setMaximumHeight(placed.height - around);
    builtForOpening_ = true;
    popup(QPoint(placed.x, placed.y));
    builtForOpening_ = false;
}

void PopupMenu::fitHeight(int height) {
    const int around = heightAroundRows();
    if (rows_) rows_->setMaximumHeight(height - around);
}

int PopupMenu::heightAroundRows() {
    if (!rows_) return sizeHint().height();
    rows_->setMaximumHeight(0, false);
    return sizeHint().height() - rows_->viewportHeight();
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
