#include "menubar/qt/DBusNotifier.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QStringList>
#include <QVariantMap>

#include "main/ProgramIdentity.h"

namespace keelbar {

namespace {

const QString serverName = QStringLiteral("org.freedesktop.Notifications");
const QString serverPath = QStringLiteral("/org/freedesktop/Notifications");

// Normal: neither a passing hint nor one that stays until it is dismissed.
constexpr unsigned char normalUrgency = 1;
// The server decides how long a notification stays.
constexpr int serverTimeout = -1;
// The longest an answer is waited for in the background before the call counts as failed.
constexpr int answerWithinMs = 10'000;

}  // namespace

DBusNotifier::DBusNotifier(const QDBusConnection& bus, const std::string& applicationId,
                           DebugLog& log)
    : bus_(bus), applicationId_(QString::fromStdString(applicationId)), log_(log) {}

void DBusNotifier::show(const std::string& summary, const std::string& body) {
    if (!bus_.isConnected()) {
        log_.note(DebugTopic::notifications,
                  [&] { return "no session bus: not shown: \"" + summary + "\""; });
        return;
    }
    QDBusMessage call = QDBusMessage::createMethodCall(serverName, serverPath, serverName,
                                                       QStringLiteral("Notify"));
    const QVariantMap hints{
        {QStringLiteral("desktop-entry"), applicationId_},
        {QStringLiteral("urgency"), QVariant::fromValue(normalUrgency)},
    };
    const std::string_view name = ProgramIdentity::displayName;
    call << QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size())) << 0u
         << applicationId_ << QString::fromStdString(summary) << QString::fromStdString(body)
         << QStringList() << hints << serverTimeout;
    auto* watcher = new QDBusPendingCallWatcher(bus_.asyncCall(call, answerWithinMs), &calls_);
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, &calls_,
                     [this, summary](QDBusPendingCallWatcher* answered) {
                         const QDBusPendingReply<unsigned> reply = *answered;
                         if (reply.isError()) {
                             log_.note(DebugTopic::notifications, [&] {
                                 return "the notification server did not show \"" + summary +
                                        "\": " + reply.error().name().toStdString() + ": " +
                                        reply.error().message().toStdString();
                             });
                         }
                         answered->deleteLater();
                     });
}

}  // namespace keelbar
