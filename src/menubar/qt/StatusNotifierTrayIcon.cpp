/*
 * Puts the status item and its menu on the session bus and turns what hosts do with them into
 * calls on the listener. The constructor exports both objects and claims the bus name;
 * registerWithWatcher() then announces that name and can be called again. The look depends on the
 * host's traits, so new traits apply the stored look again. An activation token waits together
 * with its unanswered D-Bus call until it is taken, declined, replaced or timed out, and each of
 * these ways sends one reply.
 */
#include "menubar/qt/StatusNotifierTrayIcon.h"

#include <unistd.h>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusReply>
#include <QDateTime>
#include <utility>

namespace keelbar {

namespace {

// A slot, signal or property of the two objects reaches the bus only if it is marked scriptable.
constexpr auto exportFlags = QDBusConnection::ExportScriptableSlots |
                             QDBusConnection::ExportScriptableSignals |
                             QDBusConnection::ExportScriptableProperties;

// The event time hosts get with a request: the protocol's 32-bit milliseconds.
uint timestampNow() {
    // The mask keeps the low 32 bits, so the value wraps about every 49.7 days: 4294967301 ms
    // becomes 5.
    return static_cast<uint>(QDateTime::currentMSecsSinceEpoch() & 0xffffffffU);
}

}  // namespace

StatusNotifierTrayIcon::StatusNotifierTrayIcon(QDBusConnection bus, Clock& clock,
                                               const Translator& translator, Options options,
                                               int instance,
                                               std::function<void(const QString&)> refused)
    : bus_(std::move(bus)),
      serviceName_(
          QStringLiteral("org.kde.StatusNotifierItem-%1-%2").arg(::getpid()).arg(instance)),
      translator_(translator),
      options_(std::move(options)),
      refused_(std::move(refused)),
      exporter_(
          {[this] {
               if (listener_) listener_->nativeMenuAboutToShow();
           },
           [this](bool shown) {
               if (listener_) listener_->nativeMenuShown(shown);
           },
           [this](std::int32_t id) {
               if (listener_) listener_->nativeMenuChosen(exporter_.menu(), id);
           }},
          clock,
          options_.iconThemePath.isEmpty() ? QStringList() : QStringList{options_.iconThemePath}),
      item_(options_.iconThemePath, QDBusObjectPath(QString::fromLatin1(menuPath)),
            {[this](QPoint point) {
                 if (listener_) listener_->nativeMenuRequestedAt(point);
             },
             [this](const QString& token, const QDBusMessage& call) {
                 // Only one token can be pending. Overwriting an unanswered one would lose its
                 // call, and that host would never get its reply.
                 declineActivationToken();
                 pendingToken_ = PendingToken{token.toStdString(), call};
                 tokenExpiry_.start();
             }},
            clock) {
    // A click's item is chosen at once after the host gave its token; a token still unused
    // after this is not for a window.
    tokenExpiry_.setSingleShot(true);
    tokenExpiry_.setInterval(1000);
    QObject::connect(&tokenExpiry_, &QTimer::timeout, this, [this] { declineActivationToken(); });
    // The name is claimed last, so that whoever finds it on the bus finds both objects in place.
    // The first failure skips the remaining steps and leaves `exported_` false.
    exported_ = bus_.registerObject(QString::fromLatin1(itemPath), &item_, exportFlags) &&
                bus_.registerObject(QString::fromLatin1(menuPath), &exporter_, exportFlags) &&
                bus_.registerService(serviceName_);
}

StatusNotifierTrayIcon::~StatusNotifierTrayIcon() {
    // Answers a host that is still waiting, while the item still has its name on the bus.
    declineActivationToken();
    bus_.unregisterService(serviceName_);
    bus_.unregisterObject(QString::fromLatin1(menuPath));
    bus_.unregisterObject(QString::fromLatin1(itemPath));
}

void StatusNotifierTrayIcon::registerWithWatcher() {
    // The export is tried only in the constructor, so a later call reports the refusal again
    // rather than trying once more.
    if (!exported_) {
        if (refused_)
            refused_(QString::fromStdString(translator_.translate(
                // TRANSLATORS: the item is the tray icon; %1 is the session bus's reason.
                "the session bus did not take the item: %1",
                {bus_.lastError().message().toStdString()})));
        return;
    }
    QDBusMessage call = QDBusMessage::createMethodCall(
        QString::fromLatin1(watcherService), QString::fromLatin1(watcherPath),
        QString::fromLatin1(watcherService), QStringLiteral("RegisterStatusNotifierItem"));
    call << serviceName_;
    // The call does not block. As a child of this object the watcher goes away with it, so a late
    // reply cannot reach a destroyed icon.
    auto* pending = new QDBusPendingCallWatcher(bus_.asyncCall(call), this);
    QObject::connect(pending, &QDBusPendingCallWatcher::finished, this,
                     [this](QDBusPendingCallWatcher* finished) {
                         finished->deleteLater();
                         if (finished->isError() && refused_) {
                             refused_(QString::fromStdString(translator_.translate(
                                 // TRANSLATORS: the item is the tray icon; %1 is the watcher's
                                 // reason.
                                 "the tray's watcher did not take the item: %1",
                                 {finished->error().message().toStdString()})));
                         }
                     });
}

void StatusNotifierTrayIcon::setHostTraits(const TrayHostTraits& traits) {
    traits_ = traits;
    // The argument is the value inside `look_`, which apply() assigns to `look_` again; clearing
    // `look_` first there would destroy the look before it is used.
    if (look_) apply(*look_);
}

void StatusNotifierTrayIcon::apply(const StatusItemLook& look) {
    look_ = look;
    item_.apply(statusNotifierLook(
        look, options_.applicationID,
        traits_.recoloursSymbolicIcons ? IconStyle::symbolic : IconStyle::colour));
}

std::optional<std::string> StatusNotifierTrayIcon::takeActivationToken() {
    if (!pendingToken_) return std::nullopt;
    // Emptied before the reply goes out, so neither a second take nor the timer can answer the
    // same call again.
    PendingToken pending = *std::exchange(pendingToken_, std::nullopt);
    tokenExpiry_.stop();
    bus_.send(pending.call.createReply());
    return std::move(pending.token);
}

void StatusNotifierTrayIcon::declineActivationToken() {
    if (!pendingToken_) return;
    // Copied by value, because the optional that std::exchange returns is gone at the end of this
    // statement.
    const QDBusMessage call = std::exchange(pendingToken_, std::nullopt)->call;
    tokenExpiry_.stop();
    bus_.send(call.createErrorReply(QDBusError::Failed,
                                    QStringLiteral("No window was opened with the token")));
}

bool StatusNotifierTrayIcon::iconIsVisible() {
    const QDBusMessage get =
        QDBusMessage::createMethodCall(
            QString::fromLatin1(watcherService), QString::fromLatin1(watcherPath),
            QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"))
        << QString::fromLatin1(watcherService) << QStringLiteral("IsStatusNotifierHostRegistered");
    // Blocks the calling thread for up to a second. An error or a timeout gives an invalid reply.
    const QDBusReply<QDBusVariant> reply = bus_.call(get, QDBus::Block, 1000);
    // A watcher that does not say counts as showing its items.
    return !reply.isValid() || reply.value().variant().toBool();
}

bool StatusNotifierTrayIcon::openMenuAtIcon(PopupMenu&) {
    // True means only that the host was asked, not that a menu opened.
    if (!traits_.opensMenuWhenAsked) return false;
    exporter_.requestActivation(timestampNow());
    return true;
}

}  // namespace keelbar
