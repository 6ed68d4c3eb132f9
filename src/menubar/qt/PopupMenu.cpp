/*
 * Opens the menu by measuring everything but the rows first, then capping the rows to what the
 * room leaves. That measurement is kept until the items, font, style or row list change. While an
 * anchor is held, each resize of the visible menu places it again, and hiding drops the anchor.
 */
#include "menubar/qt/PopupMenu.h"

#include <QActionEvent>
#include <QKeyEvent>

#include "menubar/qt/MenuOnScreen.h"

namespace keelbar {

void PopupMenu::popupBeside(const QRect& anchor) {
    if (build_) build_();
    const int around = heightAroundRows();
    // The rows may take all the room beside the anchor, also when they grow while open.
    const int room = placed(anchor, QSize(sizeHint().width(), QWIDGETSIZE_MAX)).height();
    // With 600 pixels of room and 150 around the rows, the rows may take 450.
    if (rows_) rows_->setMaximumHeight(room - around);
    anchor_ = anchor;
    // Holds only while popup() runs, so that code reacting to the showing can tell that the menu
    // was just built.
    builtForOpening_ = true;
    popup(placed(anchor, sizeHint()).topLeft());
    builtForOpening_ = false;
}

QRect PopupMenu::placed(const QRect& anchor, const QSize& size) const {
    return menuBeside(*this, anchor, size);
}

void PopupMenu::resizeEvent(QResizeEvent* event) {
    QMenu::resizeEvent(event);
    if (!anchor_ || !isVisible()) return;
    const QPoint at = placed(*anchor_, size()).topLeft();
    if (at != pos()) move(at);
}

void PopupMenu::hideEvent(QHideEvent* event) {
    QMenu::hideEvent(event);
    anchor_.reset();
}

void PopupMenu::fitHeight(int height) {
    const int around = heightAroundRows();
    if (rows_) rows_->setMaximumHeight(height - around);
}

int PopupMenu::heightAroundRows() {
    if (!rows_) return sizeHint().height();
    if (!heightAroundRows_) {
        // This leaves the rows capped at 0, so callers must set their real maximum straight
        // afterwards.
        rows_->setMaximumHeight(0, false);
        heightAroundRows_ = sizeHint().height() - rows_->viewportHeight();
    }
    return *heightAroundRows_;
}

void PopupMenu::actionEvent(QActionEvent* event) {
    QMenu::actionEvent(event);
    // A change to an existing item, such as its text, keeps the measured height; adding or
    // removing one discards it.
    if (event->type() != QEvent::ActionChanged) heightAroundRows_.reset();
}

void PopupMenu::changeEvent(QEvent* event) {
    QMenu::changeEvent(event);
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange) {
        heightAroundRows_.reset();
    }
}

void PopupMenu::keyPressEvent(QKeyEvent* event) {
    // A pop-up menu takes the keyboard, so the shortcuts of its own items never reach the
    // application's shortcut handling: they are matched here.
    const QKeySequence pressed(event->keyCombination());
    for (QAction* action : actions()) {
        if (!action->isEnabled() || action->shortcut().isEmpty()) continue;
        if (action->shortcut().matches(pressed) == QKeySequence::ExactMatch) {
            event->accept();
            // The menu closes first, so the action's handler runs with it hidden and its anchor
            // cleared.
            close();
            action->trigger();
            return;
        }
    }
    QMenu::keyPressEvent(event);
}

}  // namespace keelbar
