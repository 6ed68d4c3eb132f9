/*
 * Turns each show() into an asynchronous Notify call on the session bus. The constructor sends
 * GetCapabilities first, and its answer settles bodyIsMarkup_, which show() reads whenever it
 * builds a call. Answers arrive later through the event loop, so a notification shown before the
 * capabilities are known goes out escaped. Both kinds of call hang their watchers on calls_, and a
 * failure ends in the debug log, not with the caller.
 */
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

// The server's name is passed twice because its interface is called the same as its service.
QDBusMessage serverCall(const QString& method) {
    return QDBusMessage::createMethodCall(serverName, serverPath, serverName, method);
}

// `text` as markup that shows it as it is: the three characters markup gives a meaning.
QString escaped(const QString& text) {
    // One pass over the input, so the ampersand that a replacement brings in is not escaped again.
    // The reserved size is only a lower bound: "R&D" grows from 3 characters to 7.
    QString result;
    result.reserve(text.size());
    for (const QChar c : text) {
        if (c == u'&') {
            result += QStringLiteral("&amp;");
        } else if (c == u'<') {
            result += QStringLiteral("&lt;");
        } else if (c == u'>') {
            result += QStringLiteral("&gt;");
        } else {
            result += c;
        }
    }
    return result;
}

std::string errorText(const QDBusError& error) {
    return error.name().toStdString() + ": " + error.message().toStdString();
}

}  // namespace

DBusNotifier::DBusNotifier(const QDBusConnection& bus, const std::string& applicationId,
                           DebugLog& log)
    : bus_(bus), applicationId_(QString::fromStdString(applicationId)), log_(log) {
    if (!bus_.isConnected()) return;
    auto* watcher = new QDBusPendingCallWatcher(
        bus_.asyncCall(serverCall(QStringLiteral("GetCapabilities")), answerWithinMs), &calls_);
    // calls_ is both the watcher's parent and the connection's context. As the last member
    // declared it is destroyed first, so no handler can run with a `this` whose other members are
    // gone.
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, &calls_,
                     [this](QDBusPendingCallWatcher* answered) {
                         const QDBusPendingReply<QStringList> reply = *answered;
                         if (reply.isError()) {
                             // An error leaves bodyIsMarkup_ true, so bodies stay escaped.
                             log_.note(DebugTopic::notifications, [&] {
                                 return "the notification server's capabilities are not known: " +
                                        errorText(reply.error());
                             });
                         } else {
                             bodyIsMarkup_ = reply.value().contains(QStringLiteral("body-markup"));
                             log_.note(DebugTopic::notifications, [&] {
                                 return "the notification server's capabilities: " +
                                        reply.value().join(QStringLiteral(", ")).toStdString();
                             });
                         }
                         // Deleted later because the watcher is still emitting the signal that
                         // runs this handler.
                         answered->deleteLater();
                     });
}

void DBusNotifier::show(const std::string& summary, const std::string& body) {
    if (!bus_.isConnected()) {
        log_.note(DebugTopic::notifications,
                  [&] { return "no session bus: not shown: \"" + summary + "\""; });
        return;
    }
    QDBusMessage call = serverCall(QStringLiteral("Notify"));
    // The urgency must travel as a D-Bus byte, which QtDBus makes of an unsigned char; a plain int
    // would go out as a 32-bit integer.
    const QVariantMap hints{
        {QStringLiteral("desktop-entry"), applicationId_},
        {QStringLiteral("urgency"), QVariant::fromValue(normalUrgency)},
    };
    const std::string_view name = ProgramIdentity::displayName;
    const QString text = QString::fromStdString(body);
    // The order and types are fixed by Notify's signature: program name, replaced id, icon,
    // summary, body, actions, hints, timeout. The id is written 0u because it must be unsigned,
    // and 0 replaces nothing.
    call << QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size())) << 0u
         << applicationId_ << QString::fromStdString(summary)
         << (bodyIsMarkup_ ? escaped(text) : text) << QStringList() << hints << serverTimeout;
    auto* watcher = new QDBusPendingCallWatcher(bus_.asyncCall(call, answerWithinMs), &calls_);
    // The summary is captured by copy, since the caller's string may be gone when the answer
    // comes.
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, &calls_,
                     [this, summary](QDBusPendingCallWatcher* answered) {
                         const QDBusPendingReply<unsigned> reply = *answered;
                         if (reply.isError()) {
                             log_.note(DebugTopic::notifications, [&] {
                                 return "the notification server did not show \"" + summary +
                                        "\": " + errorText(reply.error());
                             });
                         }
                         answered->deleteLater();
                     });
}

}  // namespace keelbar
