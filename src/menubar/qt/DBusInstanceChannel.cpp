/*
 * Claims a bus name for the first instance and, in a later one, calls ShowMenu on whoever owns
 * that name. The first instance calls claim() and then serve(); a request that arrives between the
 * two is remembered in requested_ and delivered once serve() has stored the handler. Delivery goes
 * through the event loop, so the handler runs after the D-Bus call has returned.
 */
#include "menubar/qt/DBusInstanceChannel.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusReply>
#include <QTimer>

namespace keelbar {

DBusInstanceChannel::DBusInstanceChannel(QDBusConnection bus) : bus_(std::move(bus)) {}

DBusInstanceChannel::~DBusInstanceChannel() {
    if (!claimed_) return;
    bus_.unregisterService(QString::fromLatin1(name));
    bus_.unregisterObject(QString::fromLatin1(path));
}

bool DBusInstanceChannel::claim() {
    if (claimed_) return true;
    // The method is in place before the name is ours, so that no request finds it missing.
    if (!bus_.registerObject(QString::fromLatin1(path), this,
                             QDBusConnection::ExportScriptableSlots)) {
        return false;
    }
    const QDBusReply<QDBusConnectionInterface::RegisterServiceReply> reply =
        bus_.interface()->registerService(QString::fromLatin1(name),
                                          QDBusConnectionInterface::DontQueueService,
                                          QDBusConnectionInterface::DontAllowReplacement);
    // The bus must have answered and given the name at once. A name that is already taken is not
    // queued for, so claimed_ stays false and the object is withdrawn again.
    claimed_ = reply.isValid() && reply.value() == QDBusConnectionInterface::ServiceRegistered;
    if (!claimed_) bus_.unregisterObject(QString::fromLatin1(path));
    return claimed_;
}

std::optional<std::string> DBusInstanceChannel::askToShowMenu() {
    const QDBusMessage call =
        QDBusMessage::createMethodCall(QString::fromLatin1(name), QString::fromLatin1(path),
                                       QString::fromLatin1(name), QStringLiteral("ShowMenu"));
    const QDBusMessage reply = bus_.call(call, QDBus::Block, answerMilliseconds);
    // No value means that the running instance answered; any error, a timeout included, comes back
    // as its message.
    if (reply.type() == QDBusMessage::ReplyMessage) return std::nullopt;
    return reply.errorMessage().toStdString();
}

void DBusInstanceChannel::serve(std::function<void()> showMenu) {
    showMenu_ = std::move(showMenu);
    if (requested_) deliver();
}

void DBusInstanceChannel::ShowMenu() {
    const bool alreadyRequested = requested_;
    requested_ = true;
    // Requests that come before the menu opens are one request.
    if (showMenu_ && !alreadyRequested) deliver();
}

void DBusInstanceChannel::deliver() {
    QTimer::singleShot(0, this, [this] {
        // Cleared before the handler runs, so that a request arriving during it schedules another
        // opening.
        requested_ = false;
        showMenu_();
    });
}

}  // namespace keelbar
