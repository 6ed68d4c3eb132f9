#include "main/MenuBarModule.h"

#include <QApplication>
#include <QTimer>

#include "menubar/qt/AppDelegate.h"
#include "menubar/qt/MenuBarPlatform.h"
#include "menubar/qt/QtDialogs.h"

namespace keelbar {

namespace {

int runMenuBarApplication(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Keelbar"));
    QApplication::setApplicationName(QStringLiteral("Keelbar"));
    QApplication::setApplicationVersion(QStringLiteral(KEELBAR_VERSION));
    // The program lives in the tray: closing a dialog must not end it.
    QApplication::setQuitOnLastWindowClosed(false);

    MenuBarPlatform platform;
    QtDialogs dialogs;
    AppDelegate delegate({platform.host.services(),
                          {platform.timer, platform.changes, platform.host.switchLock()},
                          platform.defaults,
                          *platform.loginItem,
                          platform.installer,
                          platform.mainQueue,
                          dialogs,
                          platform.programs,
                          MenuBarPlatform::hasMenuBarSettings,
                          platform.host.choice().kind == BackendChoice::Kind::demo});
    // Launching has finished once the event loop runs.
    QTimer::singleShot(0, &delegate, [&delegate] { delegate.applicationDidFinishLaunching(); });
    return QApplication::exec();
}

}  // namespace

}  // namespace keelbar

extern "C" int keelbar_menu_bar_main(int argc, char** argv) {
    return keelbar::runMenuBarApplication(argc, argv);
}
