// The smallest Qt tray program that does what Keelbar's tray does on a click: an icon in the
// XEmbed tray and a menu of seven commands opened beside it. The tray figures compare Keelbar
// with it, started the same way on the same display.

#include <QApplication>
#include <QMenu>
#include <QPainter>
#include <QPixmap>
#include <QSystemTrayIcon>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    // The name the measuring scripts look for, as for Keelbar's own icon and menu.
    QApplication::setApplicationName(QStringLiteral("Keelbar"));
    QApplication::setQuitOnLastWindowClosed(false);
    QPixmap pixmap(22, 22);
    pixmap.fill(Qt::transparent);
    {
        QPainter painter(&pixmap);
        painter.setBrush(Qt::black);
        painter.drawEllipse(4, 4, 14, 14);
    }
    QSystemTrayIcon tray{QIcon(pixmap)};
    QMenu menu;
    for (const char* title : {"Show Name in Menu Bar", "Open at Login", "VPN Settings\u2026",
                              "About Keelbar", "Quit Keelbar"}) {
        menu.addAction(QString::fromUtf8(title));
    }
    menu.insertSeparator(menu.actions()[3]);
    menu.addSeparator();
    QObject::connect(&tray, &QSystemTrayIcon::activated, &menu, [&](auto reason) {
        if (reason != QSystemTrayIcon::Trigger) return;
        if (menu.isVisible()) {
            menu.close();
        } else {
            menu.popup(tray.geometry().bottomLeft() + QPoint(0, 1));
        }
    });
    tray.show();
    return QApplication::exec();
}
