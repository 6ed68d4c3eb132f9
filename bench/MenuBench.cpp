// Rebuilding the tray menu as it is about to show, for N configurations: the refresh (over
// recorded tool output), the list of rows (widgets for those on screen) and the commands; the
// same followed by the menu's layout of all its items, as showing it does; the refresh alone,
// as the baseline; and the open menu's once-a-second update. The events the rebuild posts are
// delivered in each iteration, as the event loop does while the menu is shown. Runs on Qt's
// offscreen platform with HOME and the XDG folders in a temporary folder.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QTemporaryDir>
#include <memory>

#include "bench/support/InstalledInstaller.h"
#include "bench/support/ManyConfigurations.h"
#include "bench/support/RefusingStarter.h"
#include "bench/support/ReplayToolRunner.h"
#include "main/HostServices.h"
#include "menubar/core/Preferences.h"
#include "menubar/qt/AppDelegate.h"
#include "menubar/qt/DBusNotifier.h"
#include "menubar/qt/QtClipboard.h"
#include "menubar/qt/QtDialogs.h"
#include "menubar/qt/QtNetworkChangeSource.h"
#include "menubar/qt/QtProgramLauncher.h"
#include "menubar/qt/QtSettings.h"
#include "menubar/qt/XEmbedTrayIcon.h"
#include "model/ToolBackend.h"
#include "model/posix/StderrDebugLog.h"
#include "model/posix/SystemClock.h"
#include "model/posix/ThreadedReader.h"
#include "model/posix/ThreadedSwitchLock.h"
#include "model/qt/QtEventLoop.h"

namespace {

using keelbar::bench::InstalledInstaller;
using keelbar::bench::ReplayToolRunner;

// A launched delegate whose tool lists `count` configurations; the first-run duties are
// marked done, so that launching shows and writes nothing.
class LaunchedMenu {
  public:
    explicit LaunchedMenu(long count) : tool_(keelbar::bench::manyConfigurations(count)) {
        settings_.setBoolean(keelbar::Preferences::didSetUpLoginItemKey, true);
        settings_.setBoolean(keelbar::Preferences::welcomedKey, true);
        delegate_ = std::make_unique<keelbar::AppDelegate>(
            keelbar::MenuBarContext{{reader_, clock_},
                                    {loop_, changes_, switchLock_, log_, reader_},
                                    settings_,
                                    host_.loginItem(),
                                    installer_,
                                    dialogs_,
                                    programs_,
                                    clipboard_,
                                    notifier_,
                                    host_.translator(),
                                    keelbar::HostServices::hasMenuBarSettings,
                                    false,
                                    keelbar::HostServices::desktop},
            tray_);
        delegate_->applicationDidFinishLaunching();
        delegate_->menuNeedsUpdate();
    }
    keelbar::AppDelegate& delegate() { return *delegate_; }

  private:
    ReplayToolRunner tool_;
    keelbar::bench::RefusingStarter starter_;
    keelbar::SystemClock clock_;
    keelbar::StderrDebugLog log_{nullptr};
    keelbar::HostServices host_{keelbar::HostServices::Mode::menuBar, log_};
    keelbar::ToolBackend backend_{tool_, starter_, clock_, host_.translator()};
    keelbar::QtEventLoop loop_;
    keelbar::ThreadedReader reader_{backend_, loop_};
    keelbar::QtNetworkChangeSource changes_;
    keelbar::ThreadedSwitchLock switchLock_{host_.switchLock(), loop_, clock_, keelbar::Seconds(60),
                                            log_};
    keelbar::QtSettings settings_{host_.translator(), [](const std::string&) {}};
    keelbar::QtProgramLauncher programs_;
    keelbar::QtClipboard clipboard_;
    // No session bus: the notifications go nowhere.
    keelbar::DBusNotifier notifier_{QDBusConnection(QString()), "app.keelbar.keelbar", log_};
    InstalledInstaller installer_;
    keelbar::QtDialogs dialogs_{host_.translator()};
    keelbar::XEmbedTrayIcon tray_;
    std::unique_ptr<keelbar::AppDelegate> delegate_;
};

void rebuildMenu(benchmark::State& state) {
    LaunchedMenu menu(state.range(0));
    for (auto _ : state) {
        menu.delegate().menuNeedsUpdate();
        QCoreApplication::sendPostedEvents();
    }
    state.counters["rows"] = static_cast<double>(menu.delegate().rows().size());
}

// The baseline of the two above: the refresh that every opening makes before it builds.
void refreshAlone(benchmark::State& state) {
    LaunchedMenu menu(state.range(0));
    for (auto _ : state) {
        menu.delegate().manager().refresh();
        QCoreApplication::sendPostedEvents();
    }
}

// The open menu's change handler after a refresh that changed nothing: the status item's look
// and the rows on screen are compared with what they show, and none is touched.
void secondOfOpenMenu(benchmark::State& state) {
    LaunchedMenu menu(state.range(0));
    menu.delegate().menu().adjustSize();
    for (auto _ : state) {
        menu.delegate().manager().onChange();
        QCoreApplication::sendPostedEvents();
    }
    state.counters["rows"] = static_cast<double>(menu.delegate().rows().size());
}

void rebuildAndLayOutMenu(benchmark::State& state) {
    LaunchedMenu menu(state.range(0));
    for (auto _ : state) {
        menu.delegate().menuNeedsUpdate();
        menu.delegate().menu().adjustSize();
        QCoreApplication::sendPostedEvents();
    }
    state.counters["rows"] = static_cast<double>(menu.delegate().rows().size());
    state.counters["height_px"] = menu.delegate().menu().height();
}

}  // namespace

BENCHMARK(refreshAlone)->Arg(1)->Arg(100)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(rebuildMenu)
    ->Arg(1)
    ->Arg(3)
    ->Arg(100)
    ->Arg(300)
    ->Arg(1000)
    ->Arg(10000)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(rebuildAndLayOutMenu)
    ->Arg(1)
    ->Arg(3)
    ->Arg(100)
    ->Arg(1000)
    ->Arg(10000)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(secondOfOpenMenu)->Arg(1)->Arg(100)->Arg(10000)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir home;
    if (!home.isValid()) return 1;
    qputenv("HOME", home.path().toUtf8());
    qputenv("XDG_CONFIG_HOME", (home.path() + "/config").toUtf8());
    qputenv("XDG_STATE_HOME", (home.path() + "/state").toUtf8());
    qputenv("XDG_RUNTIME_DIR", home.path().toUtf8());
    QApplication app(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Keelbar"));
    QApplication::setApplicationName(QStringLiteral("Keelbar"));
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
