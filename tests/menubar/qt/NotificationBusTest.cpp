// The tray's notifications on a private session bus: a fake notification server records each
// Notify call while an AppDelegate follows a fake back end, so that what reaches the desktop
// is checked as the desktop gets it; without a server nothing waits and nothing fails.

#include <gtest/gtest.h>

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QDBusVirtualObject>
#include <QTest>
#include <algorithm>
#include <memory>
#include <optional>

#include "menubar/qt/AppDelegate.h"
#include "menubar/qt/DBusNotifier.h"
#include "tests/support/FakeMenuBarPlatform.h"
#include "tests/support/FakeTrayIcon.h"
#include "tests/support/FakeVPNBackend.h"
#include "tests/support/PrivateBus.h"
#include "tests/support/TemporaryFolder.h"

namespace keelbar {
namespace {

using testing::FakeDebugLog;
using testing::FakeMenuBarPlatform;
using testing::FakeTrayIcon;
using testing::FakeVPNBackend;
using testing::PrivateBus;

const QString serverName = QStringLiteral("org.freedesktop.Notifications");
const QString serverPath = QStringLiteral("/org/freedesktop/Notifications");
const std::string officeID = "6A4E2C1B-1D2F-4A5B-9C8D-7E6F5A4B3C2D";
const std::string homeID = "3F1B8E2A-5C4D-4E6F-8A9B-0C1D2E3F4A5B";

VPNConfiguration configuration(const std::string& id, const std::string& name, VPNStatus status) {
    VPNConfiguration made;
    made.id = id;
    made.name = name;
    made.kind = "openvpn";
    made.status = status;
    return made;
}

// A notification server as desktops run one: it says what it can, takes every Notify call
// and answers with a new number.
class FakeNotificationServer : public QDBusVirtualObject {
  public:
    QString introspect(const QString&) const override { return {}; }
    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override {
        if (message.interface() != serverName) return false;
        if (message.member() == QLatin1String("GetCapabilities") && capabilities) {
            connection.send(message.createReply(*capabilities));
            return true;
        }
        if (message.member() != QLatin1String("Notify")) return false;
        calls.push_back(message);
        connection.send(message.createReply(QVariant::fromValue(static_cast<uint>(calls.size()))));
        return true;
    }
    // None: the server does not answer what it can.
    std::optional<QStringList> capabilities = QStringList{"body", "body-markup"};
    QList<QDBusMessage> calls;
};

// How many lines of the log hold `text`.
std::size_t linesHolding(const FakeDebugLog& log, const std::string& text) {
    return static_cast<std::size_t>(std::count_if(
        log.lines.begin(), log.lines.end(),
        [&](const std::string& line) { return line.find(text) != std::string::npos; }));
}

class NotificationBus : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!PrivateBus::available()) GTEST_SKIP() << "dbus-daemon is not installed";
        bus = std::make_unique<PrivateBus>(folder.path());
        ASSERT_FALSE(bus->address().empty());
        const QString address = QString::fromStdString(bus->address());
        tray = QDBusConnection::connectToBus(address, QStringLiteral("tray"));
        desktop = QDBusConnection::connectToBus(address, QStringLiteral("desktop"));
        ASSERT_TRUE(tray.isConnected());
        ASSERT_TRUE(desktop.isConnected());
        backend.reading.configurations = {
            configuration(officeID, "Office", VPNStatus::connected),
            configuration(homeID, "Home Lab", VPNStatus::disconnected)};
        // The first-run duties are done: launching shows nothing of its own.
        fake.settings.values = {{"didSetUpLoginItem", true}, {"welcomed", true}};
    }
    void TearDown() override {
        delegate.reset();
        notifier.reset();
        QDBusConnection::disconnectFromBus(QStringLiteral("tray"));
        QDBusConnection::disconnectFromBus(QStringLiteral("desktop"));
    }

    void startServer() {
        ASSERT_TRUE(desktop.registerVirtualObject(serverPath, &server));
        ASSERT_TRUE(desktop.registerService(serverName));
    }
    // Launches the tray with its notifier on the tray's connection.
    void launch() {
        notifier = std::make_unique<DBusNotifier>(tray, "app.keelbar.keelbar", log);
        delegate = std::make_unique<AppDelegate>(MenuBarContext{{backend, fake.model.clock},
                                                                fake.model.monitor(),
                                                                fake.settings,
                                                                fake.loginItem,
                                                                fake.installer,
                                                                fake.dialogs,
                                                                fake.programs,
                                                                fake.clipboard,
                                                                *notifier,
                                                                fake.model.translator,
                                                                false,
                                                                false,
                                                                DesktopHost::linuxDesktop},
                                                 trayIcon);
        delegate->applicationDidFinishLaunching();
    }
    // Reads the back end as the next refresh would.
    void refresh() { delegate->manager().refresh(); }
    // Switches from the menu, as a row does, and lets the manager decide at once.
    void switchFromTheMenu(const std::string& id, bool on) {
        delegate->manager().setActive(delegate->manager().serviceWithID(id), on);
        ASSERT_TRUE(fake.model.trayLock.grant());
    }
    // Every call the tray sent before this one has reached the server once it returns: a
    // connection's messages arrive in order, and the server answers this one after them.
    // Waits for a first notification, then lets any later one arrive, so that exactly how many
    // came can be counted: the server's calls are delivered on the main loop, while its bus
    // answers a ping on its own.
    void settleAfterOne() {
        ASSERT_TRUE(QTest::qWaitFor([&] { return !server.calls.empty(); }, 5000));
        settle();
    }
    void settle() {
        QDBusMessage ping = QDBusMessage::createMethodCall(
            desktop.baseService(), serverPath, QStringLiteral("org.freedesktop.DBus.Peer"),
            QStringLiteral("Ping"));
        const QDBusPendingCall answer = tray.asyncCall(ping, 5000);
        ASSERT_TRUE(QTest::qWaitFor([&] { return answer.isFinished(); }, 5000));
    }

    TemporaryFolder folder;
    std::unique_ptr<PrivateBus> bus;
    QDBusConnection tray{QString()};
    QDBusConnection desktop{QString()};
    FakeNotificationServer server;
    FakeVPNBackend backend;
    FakeMenuBarPlatform fake;
    FakeDebugLog log;
    FakeTrayIcon trayIcon;
    std::unique_ptr<DBusNotifier> notifier;
    std::unique_ptr<AppDelegate> delegate;
};

TEST_F(NotificationBus, AVPNThatDropsIsToldOnceNamingItAndTheProgram) {
    startServer();
    launch();
    backend.set(officeID, VPNStatus::disconnected);
    refresh();
    refresh();
    settleAfterOne();
    ASSERT_EQ(server.calls.size(), 1);
    const QList<QVariant> arguments = server.calls.front().arguments();
    ASSERT_EQ(arguments.size(), 8);
    EXPECT_EQ(server.calls.front().signature(), QStringLiteral("susssasa{sv}i"));
    EXPECT_EQ(arguments[0].toString(), "Keelbar");
    EXPECT_EQ(arguments[1].toUInt(), 0u);
    EXPECT_EQ(arguments[2].toString(), "app.keelbar.keelbar");
    EXPECT_EQ(arguments[3].toString(), "Office disconnected");
    EXPECT_EQ(arguments[4].toString(), "");
    EXPECT_TRUE(arguments[5].toStringList().isEmpty());
    const auto hints = qdbus_cast<QVariantMap>(arguments[6]);
    EXPECT_EQ(hints.value("desktop-entry").toString(), "app.keelbar.keelbar");
    EXPECT_EQ(hints.value("urgency").metaType().id(), QMetaType::UChar);
    EXPECT_EQ(hints.value("urgency").toUInt(), 1u);
    EXPECT_EQ(arguments[7].toInt(), -1);
    EXPECT_EQ(linesHolding(log, "did not show"), 0u);
}

TEST_F(NotificationBus, ARefusedSwitchIsToldWithItsReason) {
    backend.reading.configurations[0].status = VPNStatus::disconnected;
    backend.startOutcome = SwitchOutcome::refused("the system refused to start the connection");
    startServer();
    launch();
    switchFromTheMenu(officeID, true);
    refresh();
    settleAfterOne();
    ASSERT_EQ(server.calls.size(), 1);
    const QList<QVariant> arguments = server.calls.front().arguments();
    EXPECT_EQ(arguments[3].toString(), "Couldn’t connect Office");
    EXPECT_EQ(arguments[4].toString(), "The system refused to start the connection");
}

TEST_F(NotificationBus, TheUsersOwnSwitchesThatTookAreNotTold) {
    backend.onStart = [&](const std::string& id) { backend.set(id, VPNStatus::connecting); };
    backend.onStop = [&](const std::string& id) { backend.set(id, VPNStatus::disconnecting); };
    startServer();
    launch();
    // Home Lab on: Office goes down for it first.
    switchFromTheMenu(homeID, true);
    backend.set(officeID, VPNStatus::disconnected);
    refresh();
    ASSERT_TRUE(fake.model.trayLock.grant());
    EXPECT_EQ(backend.started, std::vector<std::string>{homeID});
    backend.set(homeID, VPNStatus::connected);
    refresh();
    // And off again.
    switchFromTheMenu(homeID, false);
    backend.set(homeID, VPNStatus::disconnected);
    refresh();
    settle();
    EXPECT_EQ(backend.stopped, (std::vector<std::string>{officeID, homeID}));
    EXPECT_TRUE(server.calls.isEmpty());
}

TEST_F(NotificationBus, WithoutAServerNothingWaitsAndTheMaintainersLogSaysWhy) {
    launch();
    backend.set(officeID, VPNStatus::disconnected);
    refresh();
    // The call went out and was not waited for: its answer is still to come.
    EXPECT_TRUE(log.lines.empty());
    ASSERT_TRUE(QTest::qWaitFor([&] { return log.told("did not show"); }, 5000));
    EXPECT_TRUE(log.told("Office disconnected"));
    EXPECT_TRUE(log.told("org.freedesktop.DBus.Error.ServiceUnknown"));
    // The tray goes on as before, and tells the next drop as it would.
    backend.set(officeID, VPNStatus::connected);
    refresh();
    backend.set(officeID, VPNStatus::disconnected);
    refresh();
    ASSERT_TRUE(QTest::qWaitFor([&] { return linesHolding(log, "did not show") == 2; }, 5000));
}

// A reason in the body holds what markup gives a meaning to: a server that reads markup gets
// it escaped, also while it has not said what it reads; one that reads text gets it as it is.
TEST_F(NotificationBus, ABodyBecomesNoMarkup) {
    struct Case {
        std::optional<QStringList> capabilities;
        const char* heard;
        QString body;
    };
    const std::vector<Case> cases{
        {QStringList{"body", "body-markup"}, "capabilities: body, body-markup",
         "R&amp;D &lt;b&gt;gateway&lt;/b&gt; refused"},
        {QStringList{"body"}, "capabilities: body", "R&D <b>gateway</b> refused"},
        {std::nullopt, "capabilities are not known", "R&amp;D &lt;b&gt;gateway&lt;/b&gt; refused"},
    };
    startServer();
    for (const Case& c : cases) {
        server.capabilities = c.capabilities;
        server.calls.clear();
        log.lines.clear();
        DBusNotifier direct(tray, "app.keelbar.keelbar", log);
        ASSERT_TRUE(QTest::qWaitFor([&] { return log.told(c.heard); }, 5000)) << c.heard;
        direct.show("Couldn’t connect R&D", "R&D <b>gateway</b> refused");
        settleAfterOne();
        ASSERT_EQ(server.calls.size(), 1) << c.heard;
        // The summary is text in every server's reading.
        EXPECT_EQ(server.calls.front().arguments()[3].toString(), "Couldn’t connect R&D");
        EXPECT_EQ(server.calls.front().arguments()[4].toString(), c.body) << c.heard;
    }
}

TEST(DBusNotifier, WithoutASessionBusItShowsNothing) {
    FakeDebugLog log;
    DBusNotifier notifier(QDBusConnection(QString()), "app.keelbar.keelbar", log);
    notifier.show("Office disconnected", "");
    EXPECT_TRUE(log.told("no session bus"));
}

}  // namespace
}  // namespace keelbar
