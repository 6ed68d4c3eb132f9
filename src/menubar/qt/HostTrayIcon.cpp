/*
 * Keeps one tray icon alive at a time, a StatusNotifierItem or an XEmbed icon, and forwards the
 * TrayIcon calls to it. Owner changes, host signals and the watcher's answers update
 * watcherPresent_, hostRegistered_ and refused_; choose() then compares what they call for with
 * the tray in place and swaps it if needed. The look and the listener are remembered and handed to
 * a new tray, but the native menu is not: the listener has to set it again on trayChanged(). The
 * item is registered only once a look has been applied to it.
 */
#include "menubar/qt/HostTrayIcon.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusReply>
#include <QDBusVariant>
#include <QSystemTrayIcon>
#include <QTimer>
#include <cstdio>

#include "menubar/qt/BusPeerHost.h"
#include "model/Escaping.h"

namespace keelbar {

namespace {

QString watcherName() {
    return QString::fromLatin1(StatusNotifierTrayIcon::watcherService);
}

}  // namespace

HostTrayIcon::HostTrayIcon(QDBusConnection bus, Clock& clock, const Translator& translator,
                           StatusNotifierTrayIcon::Options options, bool x11,
                           std::function<void()> noTrayAtStart)
    : bus_(std::move(bus)),
      clock_(clock),
      translator_(translator),
      options_(std::move(options)),
      x11_(x11),
      watcher_(watcherName(), bus_, QDBusServiceWatcher::WatchForOwnerChange),
      noTrayAtStart_(std::move(noTrayAtStart)) {
    // A new owner gets a fresh chance, so an earlier refusal is forgotten before anything is
    // decided.
    QObject::connect(&watcher_, &QDBusServiceWatcher::serviceOwnerChanged, this,
                     [this](const QString&, const QString&, const QString& newOwner) {
                         refused_ = false;
                         watcherPresent_ = !newOwner.isEmpty();
                         hostRegistered_ = watcherPresent_;
                         // A watcher that took over from another knows nothing of our item.
                         if (statusNotifier_ && look_ && watcherPresent_) {
                             statusNotifier_->registerWithWatcher();
                         }
                         // If the item already exists this returns early, so the registration
                         // above is not repeated; if the XEmbed icon was in use, this makes the
                         // item and registers it.
                         choose();
                         if (watcherPresent_) {
                             askWatcher();
                         } else {
                             settleStart();
                         }
                     });
    if (bus_.isConnected()) {
        const QString path = QString::fromLatin1(StatusNotifierTrayIcon::watcherPath);
        for (const char* signal :
             {"StatusNotifierHostRegistered", "StatusNotifierHostUnregistered"}) {
            bus_.connect(watcherName(), path, watcherName(), QString::fromLatin1(signal), this,
                         SLOT(hostsChanged()));
        }
        // watcher_ reports only changes of owner, so a watcher that was already running has to be
        // looked up here.
        const QDBusConnectionInterface* daemon = bus_.interface();
        watcherPresent_ = daemon && daemon->isServiceRegistered(watcherName());
    }
    hostRegistered_ = watcherPresent_;
    choose();
    if (watcherPresent_) {
        askWatcher();
    } else {
        settleStart();
    }
}

// Reached from several paths, at once without a watcher or after an answer; the flag lets only the
// first one count, and is set before the callback runs.
void HostTrayIcon::settleStart() {
    if (startSettled_) return;
    startSettled_ = true;
    if (kind() == TrayKind::none && noTrayAtStart_) noTrayAtStart_();
}

HostTrayIcon::~HostTrayIcon() = default;

void HostTrayIcon::hostsChanged() {
    askWatcher();
}

// Each call numbers its question. If two host signals come in quick succession, questions 1 and 2
// are both out; question_ is then 2, so the answer to 1 is ignored whichever arrives first. No
// answer within 2000 ms comes back as an error, which counts as a host being there.
void HostTrayIcon::askWatcher() {
    const QDBusMessage get =
        QDBusMessage::createMethodCall(
            watcherName(), QString::fromLatin1(StatusNotifierTrayIcon::watcherPath),
            QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"))
        << watcherName() << QStringLiteral("IsStatusNotifierHostRegistered");
    const int question = ++question_;
    auto* pending = new QDBusPendingCallWatcher(bus_.asyncCall(get, 2000), this);
    QObject::connect(pending, &QDBusPendingCallWatcher::finished, this,
                     [this, question](QDBusPendingCallWatcher* answer) {
                         answer->deleteLater();
                         // An answer from a watcher that has left meanwhile is dropped too, or it
                         // would set hostRegistered_ for a watcher that is gone.
                         if (question != question_ || !watcherPresent_) return;
                         const QDBusReply<QDBusVariant> reply = *answer;
                         // A watcher that does not say counts as showing its items.
                         hostRegistered_ = !reply.isValid() || reply.value().variant().toBool();
                         const TrayHostTraits traits =
                             trayHostTraits(trayHostOfBusName(bus_, watcherName()));
                         const bool traitsChanged =
                             traits.drawsLabels != traits_.drawsLabels ||
                             traits.recoloursSymbolicIcons != traits_.recoloursSymbolicIcons;
                         // Stored before choose() so that an item made there starts with the new
                         // traits; an item already in place is given them directly.
                         traits_ = traits;
                         if (statusNotifier_) statusNotifier_->setHostTraits(traits_);
                         // choose() tells the listener itself when it swaps trays; the call below
                         // is for a tray that stayed while its host's traits changed.
                         const TrayIcon* before = &current();
                         choose();
                         // The same tray under another host: the menu's options may differ.
                         if (traitsChanged && before == &current() && listener_) {
                             listener_->trayChanged();
                         }
                         settleStart();
                     });
}

bool HostTrayIcon::hostShowsItems() const {
    return watcherPresent_ && hostRegistered_ && !refused_;
}

// Safe to call after any change of state, as it does nothing when the right kind of tray is in
// place. The old tray is destroyed before the new one is made, so the two never show side by side.
// In the constructor there is neither look nor listener yet, so it only creates the tray;
// setListener() and apply() supply the rest.
void HostTrayIcon::choose() {
    const bool wantsItem = chooseTray(hostShowsItems(), x11_) == TrayKind::statusNotifier;
    if (wantsItem ? statusNotifier_ != nullptr : xembed_ != nullptr) return;
    if (wantsItem) {
        xembed_.reset();
        // Every item made gets its own number, starting at 1, so one made after a swap does not
        // share its predecessor's.
        statusNotifier_ = std::make_unique<StatusNotifierTrayIcon>(
            bus_, clock_, translator_, options_, ++instances_, [this](const QString& reason) {
                // The bus's or the watcher's own words: escaped for standard error.
                std::fprintf(stderr, "keelbar: %s\n",
                             Escaping::escaped(reason.toStdString()).c_str());
                // With this set hostShowsItems() is false, whatever the watcher's hosts do, until
                // the watcher's owner changes. The choice is put off to the event loop because it
                // may destroy the item whose callback is still running.
                refused_ = true;
                // Not from within the item's own call.
                QTimer::singleShot(0, this, [this] { choose(); });
            });
        statusNotifier_->setHostTraits(traits_);
        statusNotifier_->setListener(listener_);
    } else {
        statusNotifier_.reset();
        xembed_ = std::make_unique<XEmbedTrayIcon>();
        xembed_->setListener(listener_);
    }
    // The order matters: look, then the listener's menu, then registration, so the watcher meets a
    // finished item. Without a look, registration is left to apply().
    if (look_) current().apply(*look_);
    // The listener gives the new tray its native menu before the watcher shows the item.
    if (listener_) listener_->trayChanged();
    if (statusNotifier_ && look_ && watcherPresent_) statusNotifier_->registerWithWatcher();
}

// Relies on choose() having run, as it does in the constructor: when there is no item, xembed_ is
// set.
TrayIcon& HostTrayIcon::current() {
    if (statusNotifier_) return *statusNotifier_;
    return *xembed_;
}

const TrayIcon& HostTrayIcon::current() const {
    if (statusNotifier_) return *statusNotifier_;
    return *xembed_;
}

void HostTrayIcon::setListener(TrayIconListener* listener) {
    listener_ = listener;
    current().setListener(listener);
}

// An item can exist while no host shows it, which counts as no tray. Qt is asked only when there
// is no item.
TrayKind HostTrayIcon::kind() const {
    if (statusNotifier_) return hostShowsItems() ? TrayKind::statusNotifier : TrayKind::none;
    // Qt's choice was made when the XEmbed icon was, with no host registered.
    return QSystemTrayIcon::isSystemTrayAvailable() ? TrayKind::xembed : TrayKind::none;
}

bool HostTrayIcon::drawsLabels() const {
    return current().drawsLabels();
}

void HostTrayIcon::apply(const StatusItemLook& look) {
    // Taken before look_ is set. Only the first look registers the item here; later ones just
    // update it, and items made later are registered by choose().
    const bool first = !look_;
    look_ = look;
    current().apply(look);
    // The watcher shows the item once it has a look to show.
    if (first && statusNotifier_ && watcherPresent_) statusNotifier_->registerWithWatcher();
}

// Goes to the present tray only and is not kept for the next one.
void HostTrayIcon::setNativeMenu(NativeMenu menu) {
    current().setNativeMenu(std::move(menu));
}

// The kind is checked first, so a tray that nobody shows is not asked about its icon.
bool HostTrayIcon::iconIsVisible() {
    return kind() != TrayKind::none && current().iconIsVisible();
}

bool HostTrayIcon::openMenuAtIcon(PopupMenu& menu) {
    return kind() != TrayKind::none && current().openMenuAtIcon(menu);
}

std::optional<std::string> HostTrayIcon::takeActivationToken() {
    return current().takeActivationToken();
}

void HostTrayIcon::declineActivationToken() {
    current().declineActivationToken();
}

}  // namespace keelbar
