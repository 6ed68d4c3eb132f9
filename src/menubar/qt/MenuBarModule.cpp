#include "main/MenuBarModule.h"

#include <QApplication>
#include <QDBusConnection>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "install/MoverInstaller.h"
#include "install/qt/MoverQtDesktop.h"
#include "main/HostServices.h"
#include "main/ProgramIdentity.h"
#include "main/linux/CurrentHostPaths.h"
#include "menubar/core/MissingTray.h"
#include "menubar/core/ProgramClipboard.h"
#include "menubar/posix/UnixSocketInstanceChannel.h"
#include "menubar/qt/AppDelegate.h"
#include "menubar/qt/ApplicationIcon.h"
#include "menubar/qt/DBusInstanceChannel.h"
#include "menubar/qt/DBusNotifier.h"
#include "menubar/qt/HostTrayIcon.h"
#include "menubar/qt/QtClipboard.h"
#include "menubar/qt/QtDebugLog.h"
#include "menubar/qt/QtDialogs.h"
#include "menubar/qt/QtNetworkChangeSource.h"
#include "menubar/qt/QtProgramLauncher.h"
#include "menubar/qt/QtSecretPrompt.h"
#include "menubar/qt/QtSettings.h"
#include "menubar/qt/QtTranslation.h"
#include "menubar/qt/TerminationSignals.h"
#include "model/posix/ThreadedReader.h"
#include "model/posix/ThreadedSwitchLock.h"
#include "model/qt/QtEventLoop.h"

namespace keelbar {

namespace {

// The session bus holds the program's name where there is one; else a socket in the user's
// runtime folder stands in.
std::unique_ptr<InstanceChannel> instanceChannel(const QDBusConnection& bus, const HostPaths& paths,
                                                 EventLoop& loop, const Translator& translator) {
    if (bus.isConnected()) return std::make_unique<DBusInstanceChannel>(bus);
    return std::make_unique<UnixSocketInstanceChannel>(paths.instanceSocket(), paths.instanceLock(),
                                                       loop, translator);
}

// Wayland gives the clipboard only to a program with a focused window, which a tray
// application has not when its menu is chosen from; wl-copy gets it there, and without it the
// user is told what is missing.
std::unique_ptr<Clipboard> clipboard(ProgramLauncher& programs, const Translator& translator) {
    if (QGuiApplication::platformName() != QLatin1String("wayland")) {
        return std::make_unique<QtClipboard>();
    }
    if (programs.isInstalled("wl-copy")) {
        return std::make_unique<ProgramClipboard>(programs, "wl-copy", translator);
    }
    return std::make_unique<MissingProgramClipboard>("wl-copy", translator);
}

// Runs the tray until it quits; `endedBy` is set to the signal that ended it, if one did.
int runMenuBarApplication(int argc, char** argv, int& endedBy) {
    QApplication app(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Keelbar"));
    QApplication::setApplicationName(QStringLiteral("Keelbar"));
    QApplication::setApplicationVersion(QStringLiteral(KEELBAR_VERSION));
    // The desktop matches the windows to the launcher entry, named after the identifier.
    const std::string_view id = ProgramIdentity::applicationId();
    QApplication::setDesktopFileName(
        QString::fromUtf8(id.data(), static_cast<qsizetype>(id.size())));
    QApplication::setWindowIcon(applicationIcon());
    // The program lives in the tray: closing a dialog must not end it.
    QApplication::setQuitOnLastWindowClosed(false);

    // The main loop comes first and goes last: the single instance's channel hands it requests
    // until it is gone itself.
    QtEventLoop loop;
    // A later start hands over to the running one before it reads or writes anything.
    // Its words come before the host's services, which are made only once this start runs.
    const HostPaths paths = currentHostPaths();
    makePrivateFolderParent(paths);
    const std::unique_ptr<Translator> startTexts = makeHostTranslator(paths.executable);
    // Qt's own texts follow the language of the program's.
    const std::unique_ptr<QTranslator> qtTexts =
        installQtTranslation(hostMessageLanguage(paths.executable).value_or(""));
    const QDBusConnection bus = QDBusConnection::sessionBus();
    const std::unique_ptr<InstanceChannel> instance =
        instanceChannel(bus, paths, loop, *startTexts);
    const InstanceStart start = startInstance(*instance, *startTexts);
    if (!start.message.empty()) std::fprintf(stderr, "%s\n", start.message.c_str());
    if (!start.runsHere) return start.exitStatus;
    // From here on the tray runs tools: a signal that ends it ends the one running too.
    TerminationSignals terminations;

    // The host's services, then the toolkit's. They are destroyed in reverse: the
    // self-installation's desktop goes before the host's system, since it waits for a
    // background eject that still uses that system.
    QtDebugLog log(std::getenv("KEELBAR_DEBUG"));
    // VPNs that ask for a password at connect time ask in the tray's dialog.
    QtSecretPrompt secrets(*startTexts);
    HostServices host(HostServices::Mode::menuBar, log,
                      HostServices::SecretAsking{secrets, [&loop](std::function<void()> work) {
                                                     loop.post(std::move(work));
                                                 }});
    // The back end read off the main thread when a host is about to show the menu.
    ThreadedReader reader(host.backend(), loop);
    QtNetworkChangeSource changes;
    // The tray waits for the switch lock as long as a command would for its outcome.
    ThreadedSwitchLock switchLock(host.switchLock(), loop, host.clock(), Seconds(60), log);
    QtDialogs dialogs(host.translator());
    // A settings file that cannot be read is told on standard error, and once the tray runs
    // in a dialog.
    QtSettings settings(host.translator(), [&loop, &dialogs](const std::string& message) {
        std::fprintf(stderr, "keelbar: %s\n", message.c_str());
        loop.post([&dialogs, message] { dialogs.showError(message); });
    });
    QtProgramLauncher programs;
    const std::unique_ptr<Clipboard> copying = clipboard(programs, host.translator());
    // Without a session bus it shows nothing.
    DBusNotifier notifier(bus, std::string(id), log);
    MoverQtDesktop moverDesktop(host.translator());
    MoverInstaller installer(
        {host.moverSystem(), moverDesktop, host.clock(), loop, host.translator()});
    const TrayDesktop desktop = trayDesktop(std::getenv("XDG_CURRENT_DESKTOP"));
    const std::string noTrayLine = missingTrayLine(desktop, host.translator());
    HostTrayIcon tray(bus, host.clock(), host.translator(),
                      {QString::fromStdString(paths.iconThemes().string()), std::string(id)},
                      QGuiApplication::platformName() == QLatin1String("xcb"),
                      [&noTrayLine] { std::fprintf(stderr, "%s\n", noTrayLine.c_str()); });
    AppDelegate delegate({{reader, host.clock()},
                          {loop, changes, switchLock, log, reader},
                          settings,
                          host.loginItem(),
                          installer,
                          dialogs,
                          programs,
                          *copying,
                          notifier,
                          host.translator(),
                          HostServices::hasMenuBarSettings,
                          host.choice().kind == BackendChoice::Kind::demo,
                          HostServices::desktop,
                          desktop},
                         tray);
    instance->serve([&delegate] { delegate.showMenu(); });
    // Launching has finished once the event loop runs.
    loop.post([&delegate] { delegate.applicationDidFinishLaunching(); });
    const int status = QApplication::exec();
    endedBy = terminations.signal();
    return status;
}

}  // namespace

}  // namespace keelbar

extern "C" int keelbar_menu_bar_main(int argc, char** argv) {
    int endedBy = 0;
    const int status = keelbar::runMenuBarApplication(argc, argv, endedBy);
    // Torn down in order, the tray ends by the signal as it would have at once: whoever sent
    // it sees it so.
    if (endedBy != 0) {
        std::signal(endedBy, SIG_DFL);
        std::raise(endedBy);
    }
    return status;
}
