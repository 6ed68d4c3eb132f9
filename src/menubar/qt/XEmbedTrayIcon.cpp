#include "menubar/qt/XEmbedTrayIcon.h"

#include <QCursor>

#include "menubar/core/IconVisibility.h"

namespace keelbar {

XEmbedTrayIcon::XEmbedTrayIcon() {
    QObject::connect(&statusItem_, &StatusItem::clicked, this, [this] {
        if (listener_) listener_->trayClicked();
    });
}

bool XEmbedTrayIcon::iconIsVisible() {
    return IconVisibility::iconIsVisible(statusItem_.placement());
}

bool XEmbedTrayIcon::openMenuAtIcon(PopupMenu& menu) {
    // A tray that does not tell where its icon is gets the menu at the pointer, which is on
    // the icon that was just clicked.
    const QRect icon = statusItem_.iconGeometry();
    menu.popupBeside(icon.isEmpty() ? QRect(QCursor::pos(), QSize(1, 1)) : icon);
    return true;
}

}  // namespace keelbar
