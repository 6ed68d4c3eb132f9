// The baseline of the click-to-menu figures on the desktop panels: the smallest Qt tray program
// whose icon's menu holds as many entries as Keelbar's does at three configurations (a notice,
// a name and a status line for each, separators between them, the settings and the commands).
// The menu is the icon's context menu, so that where a StatusNotifierItem host is on the bus Qt
// exports it over DBusMenu and the host draws it, as it draws Keelbar's; on an XEmbed tray Qt
// opens it itself.

#include <QApplication>
#include <QMenu>
#include <QPainter>
#include <QPixmap>
#include <QSystemTrayIcon>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    QPixmap pixmap(22, 22);
    pixmap.fill(Qt::transparent);
    {
        QPainter painter(&pixmap);
        // Mid grey: seen on dark and light panels alike.
        painter.setBrush(Qt::gray);
        painter.drawEllipse(4, 4, 14, 14);
    }
    QSystemTrayIcon tray{QIcon(pixmap)};
    QMenu menu;
    menu.addAction(QStringLiteral("Demo configurations, not real VPNs"))->setEnabled(false);
    for (const char* name : {"Office", "Home Lab", "Travel"}) {
        menu.addAction(QString::fromUtf8(name))->setCheckable(true);
        menu.addAction(QStringLiteral("Not connected"))->setEnabled(false);
        menu.addSeparator();
    }
    for (const char* title : {"Show Name in Panel", "Open at Login"}) {
        menu.addAction(QString::fromUtf8(title))->setCheckable(true);
    }
    menu.addAction(QStringLiteral("VPN Settings\u2026"));
    menu.addSeparator();
    menu.addAction(QStringLiteral("About Keelbar"));
    menu.addAction(QStringLiteral("Quit Keelbar"), &app, &QApplication::quit);
    tray.setContextMenu(&menu);
    tray.show();
    return QApplication::exec();
}
