#include "menubar/qt/MenuWindow.h"

#include <QKeyEvent>
#include <QVBoxLayout>

namespace keelbar {

MenuWindow::MenuWindow(std::function<void(std::int32_t)> chosen, std::function<void(bool)> shown)
    : QWidget(nullptr, Qt::Window),
      view_(new NativeMenuView(
          [this, chosen = std::move(chosen)](std::int32_t id) {
              // A menu closes when an item is chosen; so does its window.
              close();
              if (chosen) chosen(id);
          },
          this)),
      shown_(std::move(shown)) {
    setWindowTitle(QStringLiteral("Keelbar"));
    // The menu stands in the window as a plain widget, not a pop-up of its own.
    view_->setWindowFlags(Qt::Widget);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(view_);
}

void MenuWindow::open(const NativeMenu& menu) {
    view_->setMenu(menu);
    view_->show();
    fitToMenu();
    show();
    raise();
    activateWindow();
}

void MenuWindow::update(const NativeMenu& menu) {
    if (!isVisible()) return;
    view_->setMenu(menu);
    fitToMenu();
}

void MenuWindow::fitToMenu() {
    // As big as the menu and no bigger: a window of one size is one that tiling window
    // managers float, as they do dialogs, rather than stretch over the screen.
    // The menu's own size, fresh: the layout keeps the size it had before items came.
    setFixedSize(view_->sizeHint());
}

void MenuWindow::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}

void MenuWindow::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (shown_) shown_(true);
}

void MenuWindow::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    if (shown_) shown_(false);
}

}  // namespace keelbar
