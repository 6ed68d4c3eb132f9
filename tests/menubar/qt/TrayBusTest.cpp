// The tray's D-Bus side on a private session bus: the StatusNotifierItem's properties and
// change signals, its registration with a watcher that comes and goes, the native menu's
// layout, events and change signals, bad input answered with errors, and the single instance's
// hand-over over the bus.

#include <gtest/gtest.h>

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusPendingCallWatcher>
#include <QDBusVirtualObject>
#include <QFile>
#include <QProcess>
#include <QTest>
#include <future>
#include <memory>
#include <mutex>
#include <thread>

#include "menubar/core/MenuLayout.h"
#include "menubar/qt/AppDelegate.h"
#include "menubar/qt/DBusInstanceChannel.h"
#include "menubar/qt/DBusMenuExporter.h"
#include "menubar/qt/HostTrayIcon.h"
#include "menubar/qt/StatusNotifierTrayIcon.h"
#include "model/posix/ThreadedReader.h"
#include "model/qt/QtEventLoop.h"
#include "tests/menubar/core/ServiceStates.h"
#include "tests/support/FakeMenuBarPlatform.h"
#include "tests/support/PrivateBus.h"
#include "tests/support/TemporaryFolder.h"

namespace keelbar {
namespace {

using testing::FakePlatform;
using testing::PrivateBus;

const Untranslated english;

const QString watcherName = QStringLiteral("org.kde.StatusNotifierWatcher");
const QString itemInterface = QStringLiteral("org.kde.StatusNotifierItem");
const QString menuInterface = QStringLiteral("com.canonical.dbusmenu");

// A StatusNotifierWatcher as hosts run it: it takes registrations and says a host is there.
class FakeWatcher : public QDBusVirtualObject {
  public:
    // No interface is described to callers; handleMessage goes by the member's name alone.
    QString introspect(const QString&) const override { return {}; }
    // Returning true tells QtDBus that the message has been dealt with, so a branch that does so
    // has to send the reply itself. After false QtDBus answers with an error of its own.
    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override {
        if (message.member() == QLatin1String("RegisterStatusNotifierItem")) {
            registered.push_back(message.arguments().value(0).toString());
            connection.send(message.createReply());
            return true;
        }
        if (message.member() == QLatin1String("Get")) {
            // A property's value travels as a variant, hence the QDBusVariant around the bool. The
            // property's name is not looked at: whatever is asked for, the answer is
            // `hostRegistered`.
            connection.send(message.createReply(QVariant::fromValue(QDBusVariant(hostRegistered))));
            return true;
        }
        return false;
    }
    // Whether a host is registered, and its coming or going told to the watcher's listeners.
    void setHost(const QDBusConnection& connection, bool present) {
        // The flag changes before the signal goes out, so a listener that reacts by asking for the
        // property reads the new state.
        hostRegistered = present;
        connection.send(
            QDBusMessage::createSignal(QStringLiteral("/StatusNotifierWatcher"),
                                       QStringLiteral("org.kde.StatusNotifierWatcher"),
                                       present ? QStringLiteral("StatusNotifierHostRegistered")
                                               : QStringLiteral("StatusNotifierHostUnregistered")));
    }
    // The service names as they were handed in, oldest first. stopWatcher leaves them, so after a
    // restart a test can compare the new registration with the old one.
    QStringList registered;
    bool hostRegistered = true;
};

// Every signal of one member a client hears, in order.
class SignalRecorder : public QObject {
    Q_OBJECT

  public:
    QList<QDBusMessage> messages;
    QStringList members() const {
        QStringList names;
        for (const auto& message : messages) names.push_back(message.member());
        return names;
    }

  public slots:
    // A slot that takes a QDBusMessage gets the whole message whatever the signal's own arguments
    // are, so one slot can serve signals of different signatures.
    void record(const QDBusMessage& message) { messages.push_back(message); }
};

// Keeps the calls that tests check, in order where the order or the value matters, and ignores the
// rest.
class RecordingListener : public TrayIconListener {
  public:
    void trayChanged() override { ++changes; }
    void trayClicked() override {}
    void nativeMenuRequestedAt(QPoint point) override { requestedAt.push_back(point); }
    void nativeMenuAboutToShow() override {}
    void nativeMenuShown(bool) override {}
    void nativeMenuChosen(const NativeMenu&, std::int32_t id) override { chosen.push_back(id); }
    int changes = 0;
    std::vector<std::int32_t> chosen;
    std::vector<QPoint> requestedAt;
};

// Gives each test a bus daemon of its own and two connections to it: `item` is the program's end
// and `host` the desktop's. Both ends are served by the test's one main thread, so whatever waits
// for the other end has to keep the event loop running: through `call`, `settle` or
// QTest::qWaitFor.
class TrayBus : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!PrivateBus::available()) GTEST_SKIP() << "dbus-daemon is not installed";
        bus = std::make_unique<PrivateBus>(folder.path());
        ASSERT_FALSE(bus->address().empty());
        const QString address = QString::fromStdString(bus->address());
        item = QDBusConnection::connectToBus(address, QStringLiteral("item"));
        host = QDBusConnection::connectToBus(address, QStringLiteral("host"));
        ASSERT_TRUE(item.isConnected());
        ASSERT_TRUE(host.isConnected());
        // QtDBus cannot read or write structures such as the tooltip and the icon pixmaps before
        // their types are registered.
        registerTrayDBusTypes();
    }
    void TearDown() override {
        // QtDBus keeps connections by name for the whole process, and connectToBus returns the
        // existing one for a name it knows. Without this the next test would be handed a
        // connection to this test's daemon instead of its own.
        QDBusConnection::disconnectFromBus(QStringLiteral("item"));
        QDBusConnection::disconnectFromBus(QStringLiteral("host"));
    }

    void startWatcher() {
        // The object comes before the name: whoever reacts to the name's appearing calls the
        // object at once and has to find it there.
        ASSERT_TRUE(host.registerVirtualObject(QStringLiteral("/StatusNotifierWatcher"), &watcher));
        ASSERT_TRUE(host.registerService(watcherName));
    }
    void stopWatcher() {
        // The reverse of startWatcher: the name goes first, so no one is led to an object that is
        // already gone.
        host.unregisterService(watcherName);
        host.unregisterObject(QStringLiteral("/StatusNotifierWatcher"));
    }
    // A call from the host, answered while the event loop runs.
    QDBusMessage call(const QString& service, const QString& path, const QString& interface,
                      const QString& method, const QVariantList& arguments = {}) {
        QDBusMessage message = QDBusMessage::createMethodCall(service, path, interface, method);
        message.setArguments(arguments);
        // BlockWithGui runs the event loop during the wait. The called object lives on this same
        // thread, so with a plain Block the answer could not be made and the call would end after
        // its 5000 ms.
        return host.call(message, QDBus::BlockWithGui, 5000);
    }
    QVariantMap itemProperties(const QString& service) {
        const QDBusMessage reply = call(service, QStringLiteral("/StatusNotifierItem"),
                                        QStringLiteral("org.freedesktop.DBus.Properties"),
                                        QStringLiteral("GetAll"), {itemInterface});
        // This failure does not stop the test. An error reply yields an empty map, and the
        // caller's own checks then fail on its values.
        EXPECT_EQ(reply.type(), QDBusMessage::ReplyMessage) << reply.errorMessage().toStdString();
        return qdbus_cast<QVariantMap>(reply.arguments().value(0));
    }
    void listen(const QString& service, const QString& path, const QString& interface,
                const QStringList& names, SignalRecorder& recorder) {
        // The match is on the sender too, so a name that is registered again later needs a new
        // call. A failed assertion leaves this helper, not the test that called it.
        for (const auto& name : names) {
            ASSERT_TRUE(host.connect(service, path, interface, name, &recorder,
                                     SLOT(record(QDBusMessage))));
        }
    }
    // Every signal sent before this call has reached the host once it returns.
    void settle(const QString& service) {
        // The bus keeps the order of one sender's messages, so the reply to this Ping comes after
        // the signals the item sent earlier. processEvents then delivers those still queued for
        // the recorder.
        call(service, QStringLiteral("/StatusNotifierItem"),
             QStringLiteral("org.freedesktop.DBus.Peer"), QStringLiteral("Ping"));
        QCoreApplication::processEvents();
    }
    // Builds the look from one service per state, named in the order of `names`, so at most two
    // states may be given. The services of the call before are dropped.
    StatusItemLook lookOf(const std::vector<testing::ServiceState>& states, bool showsName) {
        services.clear();
        const char* names[] = {"Office", "Home Lab"};
        for (std::size_t i = 0; i < states.size(); ++i) {
            services.push_back(testing::makeService(platform, names[i], states[i]));
        }
        return statusItemLook(services, showsName, english);
    }

    TemporaryFolder folder;
    std::unique_ptr<PrivateBus> bus;
    QDBusConnection item{QString()};
    QDBusConnection host{QString()};
    FakeWatcher watcher;
    FakePlatform platform;
    std::vector<std::shared_ptr<VPNService>> services;
};

TEST_F(TrayBus, TheItemRegistersWithTheWatcherAndShowsTheLook) {
    startWatcher();
    HostTrayIcon tray(item, platform.clock, english,
                      {QStringLiteral("/themes"), "app.keelbar.keelbar"}, true);
    RecordingListener listener;
    tray.setListener(&listener);
    ASSERT_EQ(tray.kind(), TrayKind::statusNotifier);
    // Nothing is shown before there is a look to show.
    EXPECT_TRUE(watcher.registered.isEmpty());
    // The registration is a message to the watcher and arrives only as the event loop runs, hence
    // the wait.
    tray.apply(lookOf({VPNStatus::connected}, true));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !watcher.registered.isEmpty(); }));
    const QString service = tray.statusNotifier()->serviceName();
    EXPECT_EQ(watcher.registered, QStringList{service});
    EXPECT_TRUE(service.startsWith(QStringLiteral("org.kde.StatusNotifierItem-")));

    const QVariantMap properties = itemProperties(service);
    EXPECT_EQ(properties.value("Id").toString(), "keelbar");
    EXPECT_EQ(properties.value("Title").toString(), "Keelbar");
    EXPECT_EQ(properties.value("Category").toString(), "SystemServices");
    EXPECT_EQ(properties.value("Status").toString(), "Active");
    EXPECT_EQ(properties.value("IconName").toString(), "app.keelbar.keelbar-shield-connected");
    EXPECT_EQ(properties.value("IconThemePath").toString(), "/themes");
    EXPECT_EQ(qdbus_cast<QDBusObjectPath>(properties.value("Menu")).path(), "/MenuBar");
    EXPECT_TRUE(properties.value("ItemIsMenu").toBool());
    EXPECT_EQ(properties.value("XAyatanaLabel").toString(), "Office");
    EXPECT_EQ(properties.value("XAyatanaLabelGuide").toString(), "Office");
    const auto toolTip = qdbus_cast<SniToolTip>(properties.value("ToolTip"));
    EXPECT_EQ(toolTip.title, "VPN connected: Office");
    const auto pixmaps = qdbus_cast<SniIconPixmapList>(properties.value("IconPixmap"));
    // Six sizes of one icon, each square with four bytes for a pixel.
    ASSERT_EQ(pixmaps.size(), 6);
    for (const auto& pixmap : pixmaps) {
        EXPECT_EQ(pixmap.width, pixmap.height);
        EXPECT_EQ(pixmap.pixels.size(), pixmap.width * pixmap.height * 4);
    }
    // The green shield's centre: opaque, in network byte order alpha first.
    const auto& large = pixmaps.back();
    // Half-way down and a quarter of the way across, times four bytes a pixel. In a 64 by 64
    // pixmap that is (32 * 64 + 16) * 4 = 8256. From there the bytes are alpha, red, green and
    // blue, so the last check asks for more green than red.
    const int centre = (large.height / 2 * large.width + large.width / 4) * 4;
    // char may be signed, and a byte of 255 would then compare as -1 without the cast.
    EXPECT_EQ(static_cast<unsigned char>(large.pixels[centre]), 255);
    EXPECT_GT(static_cast<unsigned char>(large.pixels[centre + 2]),
              static_cast<unsigned char>(large.pixels[centre + 1]));
}

TEST_F(TrayBus, ChangeSignalsGoOutOnlyForWhatChanged) {
    startWatcher();
    HostTrayIcon tray(item, platform.clock, english, {{}, "app.keelbar.keelbar"}, true);
    // This look is applied before anyone listens; it is what the first step is compared with.
    tray.apply(lookOf({VPNStatus::connected}, true));
    const QString service = tray.statusNotifier()->serviceName();
    SignalRecorder recorder;
    listen(service, QStringLiteral("/StatusNotifierItem"), itemInterface,
           {"NewTitle", "NewIcon", "NewToolTip", "NewStatus", "XAyatanaNewLabel"}, recorder);
    struct Step {
        StatusItemLook look;
        QStringList signals_;
    };
    // Each step is measured against the look of the step before. Hiding the name changes the label
    // but not the tooltip. A second service that is connecting changes the icon alone. When Office
    // disconnects the label stays silent, because it was hidden already and no connected name
    // takes its place.
    const std::vector<Step> steps{
        {lookOf({VPNStatus::connected}, true), {}},
        {lookOf({VPNStatus::connected}, false), {"XAyatanaNewLabel"}},
        {lookOf({VPNStatus::connected, VPNStatus::connecting}, false), {"NewIcon"}},
        {lookOf({VPNStatus::disconnected}, true), {"NewIcon", "NewToolTip"}},
        {lookOf({VPNStatus::connected}, true), {"NewIcon", "NewToolTip", "XAyatanaNewLabel"}},
    };
    for (const auto& step : steps) {
        // Emptied before the look is applied, so that members() lists the signals of this step
        // alone.
        recorder.messages.clear();
        tray.apply(step.look);
        settle(service);
        EXPECT_EQ(recorder.members(), step.signals_)
            << static_cast<int>(step.look.symbol) << step.look.title;
    }
    // The recorder still holds the last step's signals, and the label's came last. It carries the
    // label and then its guide, which are the same text here.
    ASSERT_FALSE(recorder.messages.isEmpty());
    EXPECT_EQ(recorder.messages.back().arguments(), (QVariantList{"Office", "Office"}));
}

TEST_F(TrayBus, TheItemFollowsTheWatcherAsItGoesAndComesBack) {
    startWatcher();
    HostTrayIcon tray(item, platform.clock, english, {{}, "app.keelbar.keelbar"}, true);
    RecordingListener listener;
    tray.setListener(&listener);
    tray.apply(lookOf({}, true));
    // This first registration is no change to the listener: its count is still 0 here, and the
    // watcher's going makes it 1.
    ASSERT_TRUE(QTest::qWaitFor([&] { return watcher.registered.size() == 1; }));
    const QString first = watcher.registered.front();

    stopWatcher();
    // The item learns of the watcher's end from a bus signal, so its kind changes some turns of
    // the event loop later.
    ASSERT_TRUE(QTest::qWaitFor([&] { return tray.kind() != TrayKind::statusNotifier; }));
    EXPECT_EQ(listener.changes, 1);
    EXPECT_FALSE(host.interface()->isServiceRegistered(first).value());
    // Offscreen there is no XEmbed tray either.
    EXPECT_EQ(tray.kind(), TrayKind::none);
    EXPECT_FALSE(tray.iconIsVisible());

    startWatcher();
    // The list still holds the first registration, so a size of 2 means one new one.
    ASSERT_TRUE(QTest::qWaitFor([&] { return watcher.registered.size() == 2; }));
    EXPECT_EQ(tray.kind(), TrayKind::statusNotifier);
    EXPECT_EQ(listener.changes, 2);
    // The item takes a new bus name each time it comes back.
    EXPECT_NE(watcher.registered.back(), first);
    // No look was applied since the restart: the tray kept the last one and gave it to the new
    // item.
    EXPECT_EQ(itemProperties(watcher.registered.back()).value("IconName").toString(),
              "app.keelbar.keelbar-shield");
    EXPECT_TRUE(tray.iconIsVisible());
}

TEST_F(TrayBus, AHostThatGoesWhileItsWatcherStaysGivesWayToXEmbedAndBack) {
    // Plasma's watcher lives on in kded5 while plasmashell, its host, is gone.
    watcher.hostRegistered = false;
    startWatcher();
    // The last argument decides what happens without a host. With true, as here, the item leaves
    // the bus; with false, as in the Wayland test below, it stays and waits.
    HostTrayIcon tray(item, platform.clock, english, {{}, "app.keelbar.keelbar"}, true);
    RecordingListener listener;
    tray.setListener(&listener);
    tray.apply(lookOf({}, true));
    // Until the watcher answers, the item waits for it; a watcher without hosts has it give
    // way to the XEmbed icon.
    ASSERT_TRUE(QTest::qWaitFor([&] { return tray.statusNotifier() == nullptr; }));
    EXPECT_EQ(tray.kind(), TrayKind::none);

    watcher.setHost(host, true);
    // Two waits, because the new item exists before its registration has crossed the bus.
    ASSERT_TRUE(QTest::qWaitFor([&] { return tray.statusNotifier() != nullptr; }));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !watcher.registered.isEmpty(); }));
    EXPECT_EQ(tray.kind(), TrayKind::statusNotifier);

    watcher.setHost(host, false);
    ASSERT_TRUE(QTest::qWaitFor([&] { return tray.statusNotifier() == nullptr; }));
    // The item left the bus with its host: never two icons.
    EXPECT_FALSE(host.interface()->isServiceRegistered(watcher.registered.back()).value());
}

TEST_F(TrayBus, OnWaylandTheItemWaitsForAHostWithNothingElseToGiveWayTo) {
    watcher.hostRegistered = false;
    startWatcher();
    HostTrayIcon tray(item, platform.clock, english, {{}, "app.keelbar.keelbar"}, false);
    tray.apply(lookOf({}, true));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !watcher.registered.isEmpty(); }));
    // One more round trip over the bus before the kind is read, so the check does not run ahead of
    // messages under way.
    settle(watcher.registered.front());
    // Being registered is not being shown: the item is on the bus, yet the kind stays `none` until
    // a host is there to draw it.
    ASSERT_NE(tray.statusNotifier(), nullptr);
    EXPECT_EQ(tray.kind(), TrayKind::none);
    watcher.setHost(host, true);
    EXPECT_TRUE(QTest::qWaitFor([&] { return tray.kind() == TrayKind::statusNotifier; }));
}

TEST_F(TrayBus, AStartWithoutAHostSaysSoOnceItHasSettled) {
    // `told` is how often the callback must have run by the end: once where no host was found at
    // the start, and not at all where one was.
    struct Case {
        const char* what;
        bool watcher;
        bool hostRegistered;
        int told;
    };
    for (const Case& c :
         {Case{"no watcher", false, false, 1}, Case{"a watcher without hosts", true, false, 1},
          Case{"a watcher with its host", true, true, 0}}) {
        watcher.hostRegistered = c.hostRegistered;
        if (c.watcher) startWatcher();
        // Declared outside the inner block because the tray's callback writes to it, so it has to
        // outlive the tray.
        int told = 0;
        {
            HostTrayIcon tray(item, platform.clock, english, {{}, "app.keelbar.keelbar"}, false,
                              [&told] { ++told; });
            tray.apply(lookOf({}, true));
            if (c.watcher) {
                ASSERT_TRUE(QTest::qWaitFor([&] { return !watcher.registered.isEmpty(); }))
                    << c.what;
                settle(watcher.registered.back());
            }
            // Where 0 is expected this wait ends at once, as the count starts at 0. The check
            // after the last processEvents is the one that catches a call that should not have
            // come.
            EXPECT_TRUE(QTest::qWaitFor([&] { return told == c.told; })) << c.what;
            EXPECT_EQ(tray.kind(), c.hostRegistered ? TrayKind::statusNotifier : TrayKind::none)
                << c.what;
            if (c.watcher && !c.hostRegistered) {
                // A host that comes later changes nothing of what the start said.
                watcher.setHost(host, true);
                ASSERT_TRUE(
                    QTest::qWaitFor([&] { return tray.kind() == TrayKind::statusNotifier; }));
            }
            QCoreApplication::processEvents();
            EXPECT_EQ(told, c.told) << c.what;
        }
        // The watcher is shared by the cases. It leaves the bus and forgets its registrations, or
        // the next case would take an old entry for its own.
        if (c.watcher) stopWatcher();
        watcher.registered.clear();
    }
}

TEST_F(TrayBus, ClicksAreAnsweredAsTheCallingHostNeedsThem) {
    startWatcher();
    HostTrayIcon tray(item, platform.clock, english, {{}, "app.keelbar.keelbar"}, true);
    RecordingListener listener;
    tray.setListener(&listener);
    tray.apply(lookOf({}, true));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !watcher.registered.isEmpty(); }));
    const QString service = tray.statusNotifier()->serviceName();
    const QString path = QStringLiteral("/StatusNotifierItem");

    // Hosts that show the menu when Activate fails, as for items that are menus only.
    for (const char* method : {"Activate", "SecondaryActivate"}) {
        const QDBusMessage reply = call(service, path, itemInterface, QString::fromLatin1(method),
                                        {QVariant::fromValue(10), QVariant::fromValue(20)});
        // The error's name matters as well as the error: UnknownMethod tells the host that the
        // item has no such action, and the host then opens the menu itself.
        EXPECT_EQ(reply.type(), QDBusMessage::ErrorMessage) << method;
        EXPECT_EQ(reply.errorName(), "org.freedesktop.DBus.Error.UnknownMethod") << method;
    }
    // The two refused calls must not have asked for a menu as well, or it would open twice.
    EXPECT_TRUE(listener.requestedAt.empty());

    // A host that draws no menu of its own asks for it with ContextMenu.
    EXPECT_EQ(call(service, path, itemInterface, QStringLiteral("ContextMenu"),
                   {QVariant::fromValue(30), QVariant::fromValue(40)})
                  .type(),
              QDBusMessage::ReplyMessage);
    EXPECT_EQ(listener.requestedAt, std::vector<QPoint>{QPoint(30, 40)});

    // lxqt-panel drops Activate's answer: the item opens the menu at the point itself. The
    // caller is told apart by its program, here a copy of dbus-send under the panel's name.
    const QString panel = QString::fromStdString(folder.path() + "/lxqt-panel");
    // The copy keeps the file's permissions and so can be run. It fails where dbus-send does not
    // exist, and the rest of the test is then skipped.
    if (!QFile::copy(QStringLiteral("/usr/bin/dbus-send"), panel)) {
        GTEST_SKIP() << "dbus-send is not installed";
    }
    QProcess click;
    click.start(panel, {QStringLiteral("--bus=") + QString::fromStdString(bus->address()),
                        QStringLiteral("--type=method_call"), QStringLiteral("--print-reply"),
                        QStringLiteral("--dest=") + service, path,
                        QStringLiteral("org.kde.StatusNotifierItem.Activate"),
                        QStringLiteral("int32:50"), QStringLiteral("int32:60")});
    // The item answers from this thread, so the loop has to turn while the other process waits.
    // The count is 2 because the ContextMenu request above is still in the list.
    ASSERT_TRUE(QTest::qWaitFor([&] { return listener.requestedAt.size() == 2; }, 10000));
    EXPECT_EQ(listener.requestedAt.back(), QPoint(50, 60));
    // Lets the process end by itself; destroying a QProcess that still runs kills it.
    click.waitForFinished(5000);
}

TEST_F(TrayBus, AClickFloodOpensTheMenuAtAPersonsRateAndLeavesTheHostItsClicks) {
    startWatcher();
    HostTrayIcon tray(item, platform.clock, english, {{}, "app.keelbar.keelbar"}, true);
    RecordingListener listener;
    tray.setListener(&listener);
    tray.apply(lookOf({}, true));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !watcher.registered.isEmpty(); }));
    const QString service = tray.statusNotifier()->serviceName();
    // A second connection has a unique bus name of its own, and that makes it another client with
    // a budget of its own.
    QDBusConnection flooder = QDBusConnection::connectToBus(QString::fromStdString(bus->address()),
                                                            QStringLiteral("flooder"));
    ASSERT_TRUE(flooder.isConnected());
    const auto contextMenu = [&](QDBusConnection& from) {
        QDBusMessage message =
            QDBusMessage::createMethodCall(service, QStringLiteral("/StatusNotifierItem"),
                                           itemInterface, QStringLiteral("ContextMenu"));
        message.setArguments({QVariant::fromValue(30), QVariant::fromValue(40)});
        return from.call(message, QDBus::BlockWithGui, 5000);
    };
    // A thousand clicks at one moment open the menu as often as a person's burst would.
    const auto burst = static_cast<std::size_t>(StatusNotifierItem::clickBurst);
    int refused = 0;
    for (int i = 0; i < 1000; ++i) {
        if (contextMenu(flooder).errorName() == "org.freedesktop.DBus.Error.LimitsExceeded") {
            ++refused;
        }
    }
    EXPECT_EQ(listener.requestedAt.size(), burst);
    EXPECT_EQ(refused, 1000 - static_cast<int>(burst));
    // The host's own click still opens it, and the flooder's budget comes back with time.
    EXPECT_EQ(contextMenu(host).type(), QDBusMessage::ReplyMessage);
    EXPECT_EQ(listener.requestedAt.size(), burst + 1);
    // One second on the fake clock gives the flooder at least one click back.
    platform.clock.uptimeSeconds += 1;
    EXPECT_EQ(contextMenu(flooder).type(), QDBusMessage::ReplyMessage);
    QDBusConnection::disconnectFromBus(QStringLiteral("flooder"));
}

TEST_F(TrayBus, AnActivationTokenIsAnsweredOnceItsClickTellsWhetherAWindowOpens) {
    startWatcher();
    HostTrayIcon tray(item, platform.clock, english, {{}, "app.keelbar.keelbar"}, true);
    tray.apply(lookOf({}, true));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !watcher.registered.isEmpty(); }));
    const QString service = tray.statusNotifier()->serviceName();
    // Sent without waiting: the item holds its answer back until the token is taken or declined,
    // and the test does that itself further down. A blocking call would wait for a step it keeps
    // from happening.
    const auto provide = [&](const QString& token) {
        QDBusMessage message = QDBusMessage::createMethodCall(
            service, QStringLiteral("/StatusNotifierItem"), itemInterface,
            QStringLiteral("ProvideXdgActivationToken"));
        message << token;
        return std::make_unique<QDBusPendingCallWatcher>(host.asyncCall(message, 5000));
    };

    // Taken for a window: the host hears it was used.
    const auto used = provide(QStringLiteral("token-1"));
    std::optional<std::string> token;
    // Taking the token also empties it, so the condition stores what it gets; asking again after
    // the wait would find nothing.
    ASSERT_TRUE(QTest::qWaitFor([&] { return (token = tray.takeActivationToken()).has_value(); }));
    EXPECT_EQ(*token, "token-1");
    ASSERT_TRUE(QTest::qWaitFor([&] { return used->isFinished(); }));
    EXPECT_FALSE(used->isError());
    // Once only.
    EXPECT_EQ(tray.takeActivationToken(), std::nullopt);

    // A click that opens no window: the host is told at once, so it stops waiting.
    const auto declined = provide(QStringLiteral("token-2"));
    // The Ping follows the token on the same connection, so by now the item holds the token.
    // Declining before it arrived would leave the call without its answer.
    settle(service);
    tray.declineActivationToken();
    ASSERT_TRUE(QTest::qWaitFor([&] { return declined->isFinished(); }));
    EXPECT_TRUE(declined->isError());
    // UnknownMethod would say that the item takes no tokens at all; what is refused is this one
    // token.
    EXPECT_NE(declined->error().type(), QDBusError::UnknownMethod);
    EXPECT_EQ(tray.takeActivationToken(), std::nullopt);
}

// Puts a DBusMenuExporter on the bus by itself, without a tray around it, and notes what its three
// handlers are told. A test changes the services or builds another menu, hands it to setMenu, and
// compares what the host reads or hears with it.
class MenuBus : public TrayBus {
  protected:
    void SetUp() override {
        TrayBus::SetUp();
        // A skip leaves only the function it stands in, so without this line the exporter would be
        // set up on a bus that was never started.
        if (IsSkipped()) return;
        exporter = std::make_unique<DBusMenuExporter>(
            DBusMenuExporter::Handlers{[this] {
                                           ++aboutToShow;
                                           // The menu is replaced while the host's question is
                                           // still being handled, which is how the answer can come
                                           // to say that it changed.
                                           if (changeWhenAsked) exporter->setMenu(build(true));
                                       },
                                       [this](bool open) { shown.push_back(open); },
                                       [this](std::int32_t id) {
                                           clicked.push_back(id);
                                           // The click is noted before this runs, so a test can
                                           // tell that it arrived even while the handler is still
                                           // busy.
                                           if (whileClicked) whileClicked();
                                       }},
            platform.clock, QStringList{QStringLiteral("/themes")});
        exporter->setMenu(build(false));
        // With these flags QtDBus exports just the methods, signals and properties marked as
        // scriptable.
        ASSERT_TRUE(item.registerObject(QStringLiteral("/MenuBar"), exporter.get(),
                                        QDBusConnection::ExportScriptableContents |
                                            QDBusConnection::ExportScriptableProperties));
        // The menu takes no well-known name here; the host calls it by the connection's unique
        // one.
        service = item.baseService();
    }
    // Office and Home are made once and kept. Later calls change Office's state alone, so two
    // menus built in turn differ in just what the test is about.
    NativeMenu build(bool officeConnected, bool withTravel = false) {
        if (services.empty()) {
            services.push_back(
                std::make_shared<VPNService>(platform.services(), "office", "Office"));
            services.push_back(std::make_shared<VPNService>(platform.services(), "home", "Home"));
        }
        services[0]->status = officeConnected ? VPNStatus::connected : VPNStatus::disconnected;
        services[0]->address =
            officeConnected ? std::optional<std::string>("10.8.0.2") : std::nullopt;
        return current(withTravel);
    }
    // The menu of the services as they are now.
    NativeMenu current(bool withTravel = false) {
        // A copy: Travel is listed in this one menu and does not join `services`, so the next menu
        // is without it again.
        auto listed = services;
        if (withTravel) {
            listed.push_back(std::make_shared<VPNService>(platform.services(), "travel", "Travel"));
        }
        return menuOf(listed);
    }
    // Every menu of a test is built with the same `ids`, so an item keeps its id from one menu to
    // the next. The tests rely on it: Office stays 1000 and Home 1001 through every change.
    NativeMenu menuOf(const std::vector<std::shared_ptr<VPNService>>& listed) {
        return nativeMenu(menuLayout(listed, true, false, english, {}, DesktopHost::linuxDesktop),
                          ids, english);
    }
    // The id of the item that switches the configuration labelled `name` in `menu`, and of the
    // submenu it is in.
    static std::pair<std::int32_t, std::int32_t> placeOf(const NativeMenu& menu,
                                                         const std::string& name) {
        for (const NativeMenuItem& item : menu.items()) {
            // The dash after the name belongs to the match: "VPN 15" must not find "VPN 151",
            // whose label goes on with a digit. Asking for a checkable item passes over lines that
            // merely mention a configuration.
            if (item.checkable && item.label.rfind(name + " \u2014 ", 0) == 0) {
                return {item.id, item.parent};
            }
        }
        // No real item has this id, so a name that is not found cannot pass for one at the top
        // level, whose parent is 0.
        return {-1, -1};
    }
    QDBusMessage menuCall(const QString& method, const QVariantList& arguments = {}) {
        return call(service, QStringLiteral("/MenuBar"), menuInterface, method, arguments);
    }
    static QVariant event(int id, const char* name) {
        DBusMenuEvent e{id, QString::fromLatin1(name), QDBusVariant(0), 0};
        return QVariant::fromValue(e);
    }
    void settleMenu() {
        // Any call would do: its answer comes after the signals the exporter sent before it. This
        // one reads a property of the root, which is there in every menu.
        menuCall(QStringLiteral("GetProperty"), {0, QStringLiteral("children-display")});
        QCoreApplication::processEvents();
    }

    NativeMenuIDs ids;
    std::unique_ptr<DBusMenuExporter> exporter;
    QString service;
    // Counts the handler's runs, not the host's calls: asking about a submenu does not raise it.
    int aboutToShow = 0;
    bool changeWhenAsked = false;
    // One entry for each event of the top level: true for "opened", false for "closed".
    std::vector<bool> shown;
    std::vector<std::int32_t> clicked;
    // Runs while a click is handled, as an item's dialog would.
    std::function<void()> whileClicked;
};

TEST_F(MenuBus, ServesTheLayoutAndItsProperties) {
    // The arguments are the item to start from (0 is the root), the depth (-1 is everything below
    // it) and the properties wanted, where an empty list means all of them.
    QDBusMessage reply = menuCall(QStringLiteral("GetLayout"), {0, -1, QStringList()});
    ASSERT_EQ(reply.type(), QDBusMessage::ReplyMessage) << reply.errorMessage().toStdString();
    const uint revision = reply.arguments().value(0).toUInt();
    const auto root = qdbus_cast<DBusMenuLayoutItem>(reply.arguments().value(1));
    EXPECT_EQ(root.id, 0);
    EXPECT_EQ(root.properties.value("children-display").toString(), "submenu");
    std::vector<int> childIDs;
    for (const auto& child : root.children) childIDs.push_back(child.id);
    // In the order of the menu, not sorted by number: 1000 and 1001 are Office and Home, and 6 at
    // the end is Quit.
    EXPECT_EQ(childIDs, (std::vector<int>{1000, 1001, 200, 1, 5, 2, 3, 201, 4, 6}));
    EXPECT_EQ(root.children[0].properties.value("label").toString(),
              QString::fromUtf8("Office \u2014 Not connected"));
    EXPECT_EQ(root.children[0].properties.value("toggle-type").toString(), "checkmark");
    EXPECT_EQ(root.children[0].properties.value("toggle-state").toInt(), 0);
    EXPECT_FALSE(root.children[0].properties.contains("children-display"));
    // Quit goes without its shortcut: hosts would show it without acting on it.
    EXPECT_EQ(root.children.back().properties.value("label").toString(), "Quit Keelbar");
    for (const auto& child : root.children) EXPECT_FALSE(child.properties.contains("shortcut"));

    // A depth of 0 gives the item itself without its children. Reading changes nothing, so the
    // revision is the same as before.
    reply = menuCall(QStringLiteral("GetLayout"), {0, 0, QStringList()});
    EXPECT_EQ(reply.arguments().value(0).toUInt(), revision);
    EXPECT_TRUE(qdbus_cast<DBusMenuLayoutItem>(reply.arguments().value(1)).children.isEmpty());
    reply = menuCall(QStringLiteral("GetLayout"), {1000, -1, QStringList{"label"}});
    const auto office = qdbus_cast<DBusMenuLayoutItem>(reply.arguments().value(1));
    EXPECT_EQ(office.properties.keys(), QStringList{"label"});
    EXPECT_TRUE(office.children.isEmpty());

    // An unknown id is left out as long as another one is known. A call that names unknown ids
    // alone is an error, as the test of bad input shows.
    reply = menuCall(QStringLiteral("GetGroupProperties"),
                     {QVariant::fromValue(QList<int>{1001, 424242}), QStringList{"toggle-state"}});
    const auto group = qdbus_cast<DBusMenuItemPropertiesList>(reply.arguments().value(0));
    ASSERT_EQ(group.size(), 1);
    EXPECT_EQ(group[0].id, 1001);
    EXPECT_EQ(group[0].properties.keys(), QStringList{"toggle-state"});
    reply = menuCall(QStringLiteral("GetGroupProperties"),
                     {QVariant::fromValue(QList<int>{}), QStringList()});
    // No ids means every item: the ten of the top level and the root itself.
    EXPECT_EQ(qdbus_cast<DBusMenuItemPropertiesList>(reply.arguments().value(0)).size(), 11);

    reply = menuCall(QStringLiteral("GetProperty"), {1000, QStringLiteral("label")});
    EXPECT_EQ(qdbus_cast<QDBusVariant>(reply.arguments().value(0)).variant().toString(),
              QString::fromUtf8("Office \u2014 Not connected"));
    reply = menuCall(QStringLiteral("GetProperty"), {1000, QStringLiteral("enabled")});
    EXPECT_TRUE(qdbus_cast<QDBusVariant>(reply.arguments().value(0)).variant().toBool());

    const QDBusMessage all =
        call(service, QStringLiteral("/MenuBar"), QStringLiteral("org.freedesktop.DBus.Properties"),
             QStringLiteral("GetAll"), {menuInterface});
    const auto properties = qdbus_cast<QVariantMap>(all.arguments().value(0));
    EXPECT_EQ(properties.value("Version").toUInt(), 3u);
    EXPECT_EQ(properties.value("TextDirection").toString(), "ltr");
    EXPECT_EQ(properties.value("Status").toString(), "normal");
    EXPECT_EQ(properties.value("IconThemePath").toStringList(), QStringList{"/themes"});
}

// How many items a layout holds below its own.
int itemsBelow(const DBusMenuLayoutItem& layout) {
    int count = 0;
    // A child counts as one plus what is below it. With two children, one of which has three of
    // its own, that is (1 + 3) + 1 = 5.
    for (const auto& child : layout.children) count += 1 + itemsBelow(child);
    return count;
}

TEST_F(MenuBus, ServesEachSubmenuDownToTheDepthAsked) {
    const NativeMenu menu = menuOf(platform.disconnectedServices(300));
    exporter->setMenu(menu);
    const auto layoutOf = [this](int id, int depth) {
        const QDBusMessage reply =
            menuCall(QStringLiteral("GetLayout"), {id, depth, QStringList()});
        EXPECT_EQ(reply.type(), QDBusMessage::ReplyMessage) << reply.errorMessage().toStdString();
        return qdbus_cast<DBusMenuLayoutItem>(reply.arguments().value(1));
    };
    const DBusMenuLayoutItem top = layoutOf(0, 1);
    // 300 is the id of the "More VPNs" submenu here; that the menu also has 300 services is
    // chance.
    const auto more = std::find_if(top.children.begin(), top.children.end(),
                                   [](const auto& child) { return child.id == 300; });
    ASSERT_NE(more, top.children.end());
    EXPECT_EQ(more->properties.value("label").toString(), "More VPNs");
    EXPECT_EQ(more->properties.value("children-display").toString(), "submenu");
    // At depth 1 no child brings children of its own, so the count over all levels equals that of
    // the first. A host knows a submenu from its children-display property.
    EXPECT_EQ(itemsBelow(top), top.children.size());

    const DBusMenuLayoutItem groups = layoutOf(300, 1);
    EXPECT_EQ(groups.id, 300);
    EXPECT_EQ(groups.properties.value("label").toString(), "More VPNs");
    ASSERT_EQ(groups.children.size(), static_cast<qsizetype>(menu.children(300).size()));
    const auto& firstGroup = groups.children.front();
    EXPECT_EQ(firstGroup.properties.value("children-display").toString(), "submenu");
    // From VPN 11 to VPN 34 are 34 - 11 + 1 = 24 items, the size checked below at depth 2 and
    // again at unlimited depth.
    EXPECT_EQ(firstGroup.properties.value("label").toString(),
              QString::fromUtf8("VPN 11 \u2013 VPN 34"));
    EXPECT_TRUE(firstGroup.children.isEmpty());
    const DBusMenuLayoutItem deeper = layoutOf(300, 2);
    EXPECT_EQ(deeper.children.front().children.size(), 24);
    EXPECT_TRUE(deeper.children.front().children.front().children.isEmpty());
    EXPECT_EQ(itemsBelow(layoutOf(firstGroup.id, -1)), 24);
    EXPECT_EQ(layoutOf(firstGroup.id, 0).properties.value("label").toString(),
              firstGroup.properties.value("label").toString());
    EXPECT_TRUE(layoutOf(firstGroup.id, 0).children.isEmpty());
    // items() does not list the root, and neither does itemsBelow count it, so the two agree
    // without a correction.
    EXPECT_EQ(itemsBelow(layoutOf(0, -1)), static_cast<int>(menu.items().size()));

    // A submenu is about to show: it is up to date, and only the top level's events tell
    // whether the menu is shown.
    EXPECT_FALSE(menuCall(QStringLiteral("AboutToShow"), {300}).arguments().value(0).toBool());
    const QVariant data = QVariant::fromValue(QDBusVariant(0));
    // Every event is answered, but opening and closing a submenu reach no handler. A click does,
    // even one on the submenu's own item, which is why that id comes first in `clicked` at the
    // end.
    for (const char* name : {"opened", "closed", "clicked"}) {
        EXPECT_EQ(
            menuCall(QStringLiteral("Event"), {firstGroup.id, QString::fromLatin1(name), data, 0u})
                .type(),
            QDBusMessage::ReplyMessage);
    }
    EXPECT_TRUE(shown.empty());
    EXPECT_EQ(aboutToShow, 0);
    const int inGroup = deeper.children.front().children.front().id;
    menuCall(QStringLiteral("Event"), {inGroup, QStringLiteral("clicked"), data, 0u});
    EXPECT_EQ(clicked, (std::vector<std::int32_t>{firstGroup.id, inGroup}));
}

TEST_F(MenuBus, LayoutChangesNameTheSubmenusWhoseItemsChanged) {
    SignalRecorder recorder;
    listen(service, QStringLiteral("/MenuBar"), menuInterface,
           {"ItemsPropertiesUpdated", "LayoutUpdated"}, recorder);
    auto many = platform.disconnectedServices(300);
    const NativeMenu before = menuOf(many);
    exporter->setMenu(before);
    settleMenu();
    recorder.messages.clear();

    // One deep in the submenus connects: it comes to the top level and leaves its group.
    many[150]->status = VPNStatus::connected;
    // Looked up in the old menu, since the new one has the item at the top level. many[150] is
    // "VPN 151" because the names count from 1.
    const std::int32_t group = placeOf(before, "VPN 151").second;
    // 300 holds the groups; the item has to be in one of them, a level further down.
    ASSERT_NE(group, 300);
    // A reading of depth 0 is the cheapest way to learn the present revision.
    const uint revision =
        menuCall(QStringLiteral("GetLayout"), {0, 0, QStringList()}).arguments().value(0).toUInt();
    exporter->setMenu(menuOf(many));
    settleMenu();
    ASSERT_EQ(recorder.members(), (QStringList{"LayoutUpdated", "LayoutUpdated"}));
    // One setMenu is one revision, however many submenus it names: both signals carry revision +
    // 1, for the root first and then for the group the item has left.
    EXPECT_EQ(recorder.messages[0].arguments(), (QVariantList{revision + 1, 0}));
    EXPECT_EQ(recorder.messages[1].arguments(), (QVariantList{revision + 1, group}));
    EXPECT_EQ(placeOf(exporter->menu(), "VPN 151").second, 0);

    // One comes at the front and every group changes: the root is named for them all, and a
    // host that reads a level at a time reads each group again before it shows it.
    recorder.messages.clear();
    // A service at the front moves those behind it along by one, so the first and last item of the
    // groups change as well.
    many.insert(many.begin(), std::make_shared<VPNService>(platform.services(), "new", "New"));
    exporter->setMenu(menuOf(many));
    settleMenu();
    QList<int> parents;
    for (const auto& message : recorder.messages) {
        // Property changes may be among the signals; only a layout signal names a parent, in its
        // second argument.
        if (message.member() == QLatin1String("LayoutUpdated")) {
            parents.push_back(message.arguments().value(1).toInt());
        }
    }
    EXPECT_EQ(parents, QList<int>{0});
    const auto ask = [this](int id) {
        return menuCall(QStringLiteral("AboutToShow"), {id}).arguments().value(0).toBool();
    };
    // The group's items changed since the host was last told, so the first answer is yes. That
    // answer settles it, and the same question then gets a no.
    EXPECT_TRUE(ask(group));
    EXPECT_FALSE(ask(group));
    const QDBusMessage reply =
        menuCall(QStringLiteral("AboutToShowGroup"), {QVariant::fromValue(QList<int>{300, 0})});
    EXPECT_EQ(qdbus_cast<QList<int>>(reply.arguments().value(0)), QList<int>{});
    // Of the ids asked about, the root alone reaches the handler; the group asked for twice and
    // 300 do not.
    EXPECT_EQ(aboutToShow, 1);
}

TEST_F(MenuBus, ReadingAHugeMenuWholeCountsForItsSize) {
    exporter->setMenu(menuOf(platform.disconnectedServices(10000)));
    const std::size_t items = exporter->menu().items().size();
    int answered = 0;
    for (int i = 0; i < 30; ++i) {
        const QDBusMessage reply = menuCall(QStringLiteral("GetLayout"), {0, -1, QStringList()});
        if (reply.type() == QDBusMessage::ReplyMessage) {
            ++answered;
        } else {
            EXPECT_EQ(reply.errorName(), "org.freedesktop.DBus.Error.LimitsExceeded");
        }
    }
    // One reading costs the number of items divided by itemsPerCall, and whole readings are
    // answered until the burst is used up. Were itemsPerCall 1000 and the burst 100, a menu of
    // 10000 items would cost 10 and be answered 10 times. The clock stands still, so nothing is
    // given back during the loop, and the loop has to be longer than that number.
    const double cost = static_cast<double>(items) / DBusMenuExporter::itemsPerCall;
    EXPECT_EQ(answered, static_cast<int>(DBusMenuExporter::burst / cost));
    // A level at a time, as a host reads it while the user opens submenus, goes on.
    platform.clock.uptimeSeconds += 1;
    // This asks for the groups without their items, so each call costs far less than a whole
    // reading.
    for (int i = 0; i < 50; ++i) {
        EXPECT_EQ(menuCall(QStringLiteral("GetLayout"), {300, 1, QStringList()}).type(),
                  QDBusMessage::ReplyMessage);
    }
}

TEST_F(MenuBus, HandsTheHostsEventsOn) {
    EXPECT_EQ(menuCall(QStringLiteral("Event"),
                       {1000, QStringLiteral("clicked"), QVariant::fromValue(QDBusVariant(0)), 0u})
                  .type(),
              QDBusMessage::ReplyMessage);
    // Hovering reaches no handler: neither `clicked` nor `shown` has an entry for it below.
    menuCall(QStringLiteral("Event"),
             {1000, QStringLiteral("hovered"), QVariant::fromValue(QDBusVariant(0)), 0u});
    menuCall(QStringLiteral("Event"),
             {0, QStringLiteral("opened"), QVariant::fromValue(QDBusVariant(0)), 0u});
    menuCall(QStringLiteral("Event"),
             {0, QStringLiteral("closed"), QVariant::fromValue(QDBusVariant(0)), 0u});
    // An unknown id in a group does not hold up the others: Home's click is handled, and the
    // answer lists the ids that were not found.
    const QDBusMessage group =
        menuCall(QStringLiteral("EventGroup"),
                 {QVariant::fromValue(
                     DBusMenuEventList{qvariant_cast<DBusMenuEvent>(event(1001, "clicked")),
                                       qvariant_cast<DBusMenuEvent>(event(424242, "clicked"))})});
    ASSERT_EQ(group.type(), QDBusMessage::ReplyMessage) << group.errorMessage().toStdString();
    EXPECT_EQ(qdbus_cast<QList<int>>(group.arguments().value(0)), QList<int>{424242});
    EXPECT_EQ(clicked, (std::vector<std::int32_t>{1000, 1001}));
    EXPECT_EQ(shown, (std::vector<bool>{true, false}));

    // Asked before showing: the answer says whether the menu changed meanwhile.
    QDBusMessage reply = menuCall(QStringLiteral("AboutToShow"), {0});
    EXPECT_FALSE(reply.arguments().value(0).toBool());
    changeWhenAsked = true;
    // Now the handler connects Office during the call, so the menu differs from the one the host
    // has and the answer is yes.
    reply = menuCall(QStringLiteral("AboutToShow"), {0});
    EXPECT_TRUE(reply.arguments().value(0).toBool());
    // The handler builds the same menu again, so the first list, the items to read again, is
    // empty. The second list holds the ids that do not exist.
    reply = menuCall(QStringLiteral("AboutToShowGroup"), {QVariant::fromValue(QList<int>{0, 77})});
    EXPECT_EQ(qdbus_cast<QList<int>>(reply.arguments().value(0)), QList<int>{});
    EXPECT_EQ(qdbus_cast<QList<int>>(reply.arguments().value(1)), QList<int>{77});
    // Two calls of AboutToShow and one of AboutToShowGroup, which had the root in its list.
    EXPECT_EQ(aboutToShow, 3);
}

// What an item does may open a dialog, which runs until the person closes it: the host has its
// answer first.
TEST_F(MenuBus, AClickIsAnsweredBeforeWhatItOpensIsClosed) {
    QDBusMessage message = QDBusMessage::createMethodCall(service, QStringLiteral("/MenuBar"),
                                                          menuInterface, QStringLiteral("Event"));
    message.setArguments(
        {1000, QStringLiteral("clicked"), QVariant::fromValue(QDBusVariant(0)), 0u});
    // Sent without waiting, because the point is to see when the answer comes: a blocking call
    // would not show whether the handler was still running.
    const QDBusPendingCall answer = host.asyncCall(message, 5000);
    bool answeredWhileOpen = false;
    // Runs inside the click's handler. If the exporter answered only after its handler had
    // returned, this wait would use up its two seconds and give false.
    whileClicked = [&] {
        // A dialog's own loop, open for up to two seconds.
        answeredWhileOpen = QTest::qWaitFor([&] { return answer.isFinished(); }, 2000);
    };
    // `clicked` is filled before whileClicked starts, but the inner wait runs inside this one. The
    // condition is looked at again only when the handler has returned, and answeredWhileOpen is
    // set by then.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !clicked.empty(); }, 5000));
    EXPECT_TRUE(answeredWhileOpen);
    EXPECT_FALSE(answer.isError()) << answer.error().message().toStdString();
}

TEST_F(MenuBus, PropertyChangesGoOutForTheItemsThatChangedOnly) {
    SignalRecorder recorder;
    listen(service, QStringLiteral("/MenuBar"), menuInterface,
           {"ItemsPropertiesUpdated", "LayoutUpdated"}, recorder);
    // A new menu with the same content: nothing may go out for it.
    exporter->setMenu(build(false));
    settleMenu();
    EXPECT_TRUE(recorder.messages.isEmpty());
    const auto idsOf = [](const DBusMenuItemPropertiesList& list) {
        std::vector<int> found;
        for (const auto& entry : list) found.push_back(entry.id);
        return found;
    };
    // The second list of ItemsPropertiesUpdated names the properties an item no longer has; the
    // first holds the changed ones with their values.
    const auto removalsOf = [](const DBusMenuItemKeysList& list) {
        std::vector<std::pair<int, QStringList>> removals;
        for (const auto& entry : list) removals.push_back({entry.id, entry.names});
        return removals;
    };

    // Office connects: its address lines come under it, and its item changes.
    exporter->setMenu(build(true));
    settleMenu();
    // The layout signal goes first, so that the host knows of new items before it hears of changed
    // ones.
    ASSERT_EQ(recorder.members(), (QStringList{"LayoutUpdated", "ItemsPropertiesUpdated"}));
    EXPECT_EQ(recorder.messages[0].arguments().value(1).toInt(), 0);
    auto updated =
        qdbus_cast<DBusMenuItemPropertiesList>(recorder.messages[1].arguments().value(0));
    // The new address lines, 1002 and 1003, are not in this list: the host gets them with the
    // layout it is told to read again.
    EXPECT_EQ(idsOf(updated), std::vector<int>{1000});
    EXPECT_EQ(updated[0].properties.value("label").toString(),
              QString::fromUtf8("Office \u2014 Connected"));
    EXPECT_EQ(updated[0].properties.value("toggle-state").toInt(), 1);

    // Its address changes, then goes: only the address lines.
    recorder.messages.clear();
    services[0]->address = "10.8.0.3";
    exporter->setMenu(current());
    settleMenu();
    // The line is still in its place with another text, so no layout signal goes out.
    ASSERT_EQ(recorder.members(), QStringList{"ItemsPropertiesUpdated"});
    updated = qdbus_cast<DBusMenuItemPropertiesList>(recorder.messages[0].arguments().value(0));
    EXPECT_EQ(idsOf(updated), std::vector<int>{1002});
    EXPECT_EQ(updated[0].properties.value("label").toString(), "10.8.0.3");

    recorder.messages.clear();
    services[0]->address.reset();
    exporter->setMenu(current());
    settleMenu();
    // A lost address hides its lines instead of removing them. The layout stays as it is, and the
    // host is told of 1002 losing its label and of the new visibility of 1003.
    ASSERT_EQ(recorder.members(), QStringList{"ItemsPropertiesUpdated"});
    updated = qdbus_cast<DBusMenuItemPropertiesList>(recorder.messages[0].arguments().value(0));
    EXPECT_EQ(idsOf(updated), (std::vector<int>{1002, 1003}));
    EXPECT_EQ(updated[1].properties.keys(), QStringList{"visible"});
    EXPECT_EQ(
        removalsOf(qdbus_cast<DBusMenuItemKeysList>(recorder.messages[0].arguments().value(1))),
        (std::vector<std::pair<int, QStringList>>{{1002, {"label"}}}));

    recorder.messages.clear();
    const uint before =
        menuCall(QStringLiteral("GetLayout"), {0, 0, QStringList()}).arguments().value(0).toUInt();
    exporter->setMenu(current(true));
    settleMenu();
    // Travel is a new item, which only the layout can announce. The items already there are
    // unchanged, so no property signal comes with it.
    ASSERT_EQ(recorder.members(), QStringList{"LayoutUpdated"});
    EXPECT_EQ(recorder.messages[0].arguments(), (QVariantList{before + 1, 0}));
}

TEST_F(MenuBus, BadInputIsAnsweredWithErrors) {
    const auto errorOf = [](const QDBusMessage& reply) {
        // A good reply gives a text as well, so a failed check prints what came instead of an
        // empty name.
        return reply.type() == QDBusMessage::ErrorMessage ? reply.errorName().toStdString()
                                                          : std::string("no error");
    };
    const std::string invalid = "org.freedesktop.DBus.Error.InvalidArgs";
    const QVariant data = QVariant::fromValue(QDBusVariant(0));
    EXPECT_EQ(errorOf(menuCall("Event", {424242, QStringLiteral("clicked"), data, 0u})), invalid);
    EXPECT_EQ(errorOf(menuCall("GetLayout", {-7, -1, QStringList()})), invalid);
    EXPECT_EQ(errorOf(menuCall("GetProperty", {1000, QStringLiteral("no-such")})), invalid);
    EXPECT_EQ(errorOf(menuCall("GetProperty", {424242, QStringLiteral("label")})), invalid);
    EXPECT_EQ(errorOf(menuCall("AboutToShow", {INT_MIN})), invalid);
    // Unlike the group call with one known id among its two, this one has nothing to answer with
    // and is an error.
    EXPECT_EQ(errorOf(menuCall("GetGroupProperties",
                               {QVariant::fromValue(QList<int>{424242}), QStringList()})),
              invalid);
    // The same holds for events: if none of the ids exists the whole call fails. The menu has no
    // item 9.
    EXPECT_EQ(errorOf(menuCall("EventGroup", {QVariant::fromValue(DBusMenuEventList{
                                                 qvariant_cast<DBusMenuEvent>(event(9, "x"))})})),
              invalid);
    // Wrong types and counts, and no such method: the bus's own errors.
    for (const QDBusMessage& reply :
         {menuCall("Event", {QStringLiteral("1000"), QStringLiteral("clicked"), data, 0u}),
          menuCall("GetLayout", {}), menuCall("AboutToShow", {true}), menuCall("Explode", {1})}) {
        EXPECT_EQ(reply.type(), QDBusMessage::ErrorMessage);
        EXPECT_TRUE(reply.errorName().startsWith("org.freedesktop.DBus.Error."))
            << reply.errorName().toStdString();
    }
    // None of the calls above may have reached the handler, not even the click whose id came as
    // the text "1000".
    EXPECT_TRUE(clicked.empty());

    // A flood: the budget's burst is taken, then every call is refused until time passes.
    int refused = 0;
    for (int i = 0; i < 500; ++i) {
        const QDBusMessage reply = menuCall("Event", {1000, QStringLiteral("clicked"), data, 0u});
        if (errorOf(reply) == "org.freedesktop.DBus.Error.LimitsExceeded") ++refused;
    }
    // The calls above were made at the same clock time and have used part of the budget, so fewer
    // than a whole burst get through here. Were the burst 100 and 7 of it spent, 93 would pass and
    // 407 be refused, which is more than 500 - 100.
    EXPECT_GT(refused, 500 - static_cast<int>(DBusMenuExporter::burst));
    EXPECT_LE(clicked.size(), static_cast<std::size_t>(DBusMenuExporter::burst));
    platform.clock.uptimeSeconds += 10;
    EXPECT_EQ(errorOf(menuCall("Event", {1000, QStringLiteral("clicked"), data, 0u})), "no error");
}

TEST_F(MenuBus, GroupCallsTakeEachItemOnceAndNoMoreItemsThanTheMenuHolds) {
    const auto idsOf = [](const QDBusMessage& reply) {
        std::vector<int> found;
        for (const auto& entry : qdbus_cast<DBusMenuItemPropertiesList>(reply.arguments().value(0)))
            found.push_back(entry.id);
        return found;
    };
    // The root can be asked for too but is not in items(), hence the one more. This is the largest
    // number of ids a group call may carry.
    const std::size_t held = exporter->menu().items().size() + 1;
    QList<int> repeated;
    // The list is as long as the limit allows and names just two items, in turn. It is accepted,
    // and each item is answered once, in the order of first mention.
    for (std::size_t i = 0; i < held; ++i) repeated.push_back(i % 2 == 0 ? 1000 : 1001);
    QDBusMessage reply = menuCall(QStringLiteral("GetGroupProperties"),
                                  {QVariant::fromValue(repeated), QStringList()});
    ASSERT_EQ(reply.type(), QDBusMessage::ReplyMessage) << reply.errorMessage().toStdString();
    EXPECT_EQ(idsOf(reply), (std::vector<int>{1000, 1001}));

    // A click named twice in one group is one click; an unknown item is named once.
    reply = menuCall(QStringLiteral("EventGroup"),
                     {QVariant::fromValue(
                         DBusMenuEventList{qvariant_cast<DBusMenuEvent>(event(1000, "clicked")),
                                           qvariant_cast<DBusMenuEvent>(event(1000, "clicked")),
                                           qvariant_cast<DBusMenuEvent>(event(77, "clicked")),
                                           qvariant_cast<DBusMenuEvent>(event(77, "clicked"))})});
    ASSERT_EQ(reply.type(), QDBusMessage::ReplyMessage) << reply.errorMessage().toStdString();
    EXPECT_EQ(qdbus_cast<QList<int>>(reply.arguments().value(0)), QList<int>{77});
    EXPECT_EQ(clicked, std::vector<std::int32_t>{1000});

    // More ids, or property names, than there can be: refused before anything is built.
    QList<int> flood(1'000'000, 1000);
    // One event more than the limit, each for an item that exists, so that its length alone can be
    // the reason for the refusal.
    DBusMenuEventList events(static_cast<qsizetype>(held) + 1,
                             qvariant_cast<DBusMenuEvent>(event(1000, "clicked")));
    QStringList names;
    // The loop runs up to and including the maximum, which makes the list one name too long.
    for (int i = 0; i <= DBusMenuExporter::maximumPropertyNames; ++i) names.push_back("label");
    // The list that was accepted above goes one over the limit with this id.
    repeated.push_back(1000);
    for (const QDBusMessage& refused :
         {menuCall(QStringLiteral("GetGroupProperties"),
                   {QVariant::fromValue(flood), QStringList()}),
          menuCall(QStringLiteral("GetGroupProperties"),
                   {QVariant::fromValue(repeated), QStringList()}),
          menuCall(QStringLiteral("GetGroupProperties"),
                   {QVariant::fromValue(QList<int>{0}), names}),
          menuCall(QStringLiteral("GetLayout"), {0, -1, names}),
          menuCall(QStringLiteral("EventGroup"), {QVariant::fromValue(events)})}) {
        EXPECT_EQ(refused.errorName(), "org.freedesktop.DBus.Error.LimitsExceeded");
    }
    // Still the one click from before: a refused group is not handled in part.
    EXPECT_EQ(clicked, std::vector<std::int32_t>{1000});
    // The tray is still on the bus and answers.
    platform.clock.uptimeSeconds += 10;
    EXPECT_TRUE(item.isConnected());
    EXPECT_EQ(menuCall(QStringLiteral("GetLayout"), {0, 0, QStringList()}).type(),
              QDBusMessage::ReplyMessage);
}

TEST_F(MenuBus, OneClientsFloodLeavesTheHostItsAnswers) {
    QDBusConnection flooder = QDBusConnection::connectToBus(QString::fromStdString(bus->address()),
                                                            QStringLiteral("flooder"));
    ASSERT_TRUE(flooder.isConnected());
    const auto from = [&](QDBusConnection& connection, const QString& method,
                          const QVariantList& arguments) {
        QDBusMessage message = QDBusMessage::createMethodCall(service, QStringLiteral("/MenuBar"),
                                                              menuInterface, method);
        message.setArguments(arguments);
        return connection.call(message, QDBus::BlockWithGui, 5000);
    };
    int refused = 0;
    // The fake clock does not move, so of twice the burst exactly one burst is answered. With a
    // burst of 100 that is 200 calls and 100 refusals; reading this small menu costs no more than
    // a single call.
    for (int i = 0; i < 2 * static_cast<int>(DBusMenuExporter::burst); ++i) {
        const QDBusMessage reply =
            from(flooder, QStringLiteral("GetLayout"), {0, -1, QStringList()});
        if (reply.errorName() == "org.freedesktop.DBus.Error.LimitsExceeded") ++refused;
    }
    EXPECT_EQ(refused, static_cast<int>(DBusMenuExporter::burst));
    // No time has passed since the flood, so these answers cannot come from a refilled budget: the
    // host has its own.
    for (int i = 0; i < 50; ++i) {
        const QDBusMessage reply = from(host, QStringLiteral("GetLayout"), {0, -1, QStringList()});
        ASSERT_EQ(reply.type(), QDBusMessage::ReplyMessage) << reply.errorMessage().toStdString();
    }
    QDBusConnection::disconnectFromBus(QStringLiteral("flooder"));
}

// The network tool as the tray runs it, noting the thread of every run.
class ThreadNotingTool : public ToolRunner {
  public:
    // Keeps a reference, so the wrapped tool has to outlive this one.
    explicit ThreadNotingTool(ToolRunner& tool) : tool_(tool) {}
    ToolRun run(const std::vector<std::string>& arguments) override {
        // Runs come from the main thread and from the reader's. The lock is held for the inner run
        // as well, so the wrapped tool is never entered by two threads at once.
        const std::lock_guard guard(mutex_);
        // The size is checked first, because a command may have no second argument.
        runs_.push_back(
            {std::this_thread::get_id(), arguments.size() > 1 && arguments[1] == "list"});
        return tool_.run(arguments);
    }
    // How many runs were made on `thread`, and how many lists were read elsewhere.
    std::pair<std::size_t, std::size_t> runsOn(std::thread::id thread) {
        const std::lock_guard guard(mutex_);
        std::pair<std::size_t, std::size_t> counted;
        // The two counts differ in kind: on `thread` every run counts, elsewhere only the readings
        // of the list.
        for (const auto& [ranOn, list] : runs_) {
            if (ranOn == thread) {
                ++counted.first;
            } else if (list) {
                ++counted.second;
            }
        }
        return counted;
    }

  private:
    ToolRunner& tool_;
    std::mutex mutex_;
    std::vector<std::pair<std::thread::id, bool>> runs_;
};

TEST_F(TrayBus, AHostAskingToShowTheMenuAgainAndAgainRunsNoToolOnTheMainThread) {
    const std::string office = "6A4E2C1B-1D2F-4A5B-9C8D-7E6F5A4B3C2D";
    testing::FakeMenuBarPlatform fake;
    // The flags keep the first run's steps out of the launch, so that what follows is the menu's
    // work alone.
    fake.settings.values = {{"didSetUpLoginItem", true}, {"welcomed", true}};
    fake.model.tool.listOutput = testing::listLine("Disconnected", office, "Office");
    ThreadNotingTool tool(fake.model.tool);
    // The way of a reading: the noting tool passes each run to the fake one, the backend uses it,
    // the reader calls the backend away from the main thread, and the loop brings the result back.
    // Each part is given the ones before it, so they are declared in this order and destroyed in
    // the opposite one.
    ToolBackend backend(tool, fake.model.starter, fake.model.clock, english);
    QtEventLoop loop;
    ThreadedReader reader(backend, loop);
    StatusNotifierTrayIcon icon(item, fake.model.clock, english, {{}, "app.keelbar.keelbar"}, 1,
                                {});
    AppDelegate delegate({{reader, fake.model.clock},
                          {loop, fake.model.changes, fake.model.trayLock, fake.model.log, reader},
                          fake.settings,
                          fake.loginItem,
                          fake.installer,
                          fake.dialogs,
                          fake.programs,
                          fake.clipboard,
                          fake.notifier,
                          english,
                          false,
                          false,
                          DesktopHost::linuxDesktop},
                         icon);
    delegate.applicationDidFinishLaunching();
    const auto mainThread = std::this_thread::get_id();
    // The launch may run the tool here, so what counts is that this number does not grow
    // afterwards.
    const std::size_t atLaunch = tool.runsOn(mainThread).first;
    const auto officeLabel = [&] { return icon.exporter().menu().find(1000)->label; };
    // rfind from position 0 can match only at the very start, so this asks whether the label
    // begins with the text and allows more behind it.
    ASSERT_EQ(officeLabel().rfind("Office \u2014 Not connected", 0), 0u) << officeLabel();

    // Office connects; the host asks to show the menu again and again, and every call is
    // answered at once from the last reading.
    fake.model.tool.listOutput = testing::listLine("Connected", office, "Office");
    const auto aboutToShow = [&] {
        QDBusMessage message =
            QDBusMessage::createMethodCall(icon.serviceName(), QStringLiteral("/MenuBar"),
                                           menuInterface, QStringLiteral("AboutToShow"));
        message.setArguments({0});
        return host.call(message, QDBus::BlockWithGui, 5000);
    };
    for (int round = 0; round < 5; ++round) {
        // Each round moves the fake clock on by a second and then asks twenty times at that one
        // moment, 100 calls in all. The step makes a new reading due and gives the host budget
        // back.
        fake.model.clock.uptimeSeconds += 1;
        for (int i = 0; i < 20; ++i) {
            const QDBusMessage reply = aboutToShow();
            ASSERT_EQ(reply.type(), QDBusMessage::ReplyMessage)
                << reply.errorMessage().toStdString();
        }
    }
    // The readings made elsewhere, at most one a round, reach the host's menu.
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return officeLabel().rfind("Office \u2014 Connected", 0) == 0; }, 5000))
        << officeLabel();
    const auto [onMain, elsewhere] = tool.runsOn(mainThread);
    // None of the 100 calls ran the tool on the main thread, where a slow tool would hold up the
    // host's answer.
    EXPECT_EQ(onMain, atLaunch);
    EXPECT_GE(elsewhere, 1u);
    // Five rounds, so five readings at most: the twenty calls of one round share theirs.
    EXPECT_LE(elsewhere, 5u);
}

// Runs `ask` away from the main thread while the main thread serves, as a later process would.
std::optional<std::string> askFromElsewhere(InstanceChannel& later) {
    // askToShowMenu blocks until the running instance answers, and that one is served by the main
    // thread. Asked from here it would wait for itself.
    auto answer = std::async(std::launch::async, [&later] { return later.askToShowMenu(); });
    // A wait of zero seconds only looks whether the answer is there, so the event loop goes on
    // turning between two looks.
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return answer.wait_for(std::chrono::seconds(0)) == std::future_status::ready; },
        10000));
    return answer.get();
}

TEST_F(TrayBus, ALaterStartOnTheBusAsksTheRunningOneToShowItsMenu) {
    // Held by pointer so that the test can end the running instance while the later one lives on.
    auto running = std::make_unique<DBusInstanceChannel>(item);
    DBusInstanceChannel later(host);
    ASSERT_TRUE(running->claim());
    // The name has one owner at a time, so the second claim has to fail while the first one holds
    // it.
    EXPECT_FALSE(later.claim());
    int shown = 0;
    // A request before the running one serves is kept for it.
    EXPECT_EQ(askFromElsewhere(later), std::nullopt);
    // The request kept from before is delivered as soon as there is a handler for it, which is the
    // first of the two counted.
    running->serve([&shown] { ++shown; });
    EXPECT_TRUE(QTest::qWaitFor([&] { return shown == 1; }));
    EXPECT_EQ(askFromElsewhere(later), std::nullopt);
    EXPECT_TRUE(QTest::qWaitFor([&] { return shown == 2; }));
    running.reset();
    // The name is free once the running one ends: the next start takes it.
    ASSERT_TRUE(QTest::qWaitFor([&] { return later.claim(); }));
    // Asks the bus daemon itself who owns the name, so the check does not rest on what claim()
    // returned.
    EXPECT_EQ(
        host.interface()->serviceOwner(QString::fromLatin1(DBusInstanceChannel::name)).value(),
        host.baseService());
}

}  // namespace
}  // namespace keelbar

#include "TrayBusTest.moc"
