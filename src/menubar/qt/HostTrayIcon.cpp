/*
 * Holds one of two tray icons and swaps them in choose(), which runs at construction, when the
 * watcher's owner changes and after the item is refused. The listener and the last look are kept
 * here, so a new tray is given both; the native menu is not kept and has to come again from the
 * listener, through trayChanged(). The item is registered with the watcher only once there is a
 * look, in choose() or at the first apply().
 */
#include "menubar/qt/HostTrayIcon.h"

#include <QDBusConnectionInterface>
#include <QSystemTrayIcon>
#include <QTimer>
#include <cstdio>

namespace keelbar {

HostTrayIcon::HostTrayIcon(QDBusConnection bus, Clock& clock, const Translator& translator,
                           StatusNotifierTrayIcon::Options options)
    : bus_(std::move(bus)),
      clock_(clock),
      translator_(translator),
      options_(std::move(options)),
      watcher_(QString::fromLatin1(StatusNotifierTrayIcon::watcherService), bus_,
               QDBusServiceWatcher::WatchForOwnerChange) {
    QObject::connect(&watcher_, &QDBusServiceWatcher::serviceOwnerChanged, this,
                     [this](const QString&, const QString&, const QString& newOwner) {
                         // A refusal counts only against the watcher of that time; a change of
                         // owner gives the item another try.
                         refused_ = false;
                         // A watcher that took over from another knows nothing of our item.
                         if (statusNotifier_ && look_ && !newOwner.isEmpty()) {
                             statusNotifier_->registerWithWatcher();
                         }
                         choose();
                     });
    choose();
}

HostTrayIcon::~HostTrayIcon() = default;

bool HostTrayIcon::watcherPresent() const {
    const QDBusConnectionInterface* bus = bus_.isConnected() ? bus_.interface() : nullptr;
    return bus &&
           bus->isServiceRegistered(QString::fromLatin1(StatusNotifierTrayIcon::watcherService));
}

void HostTrayIcon::choose() {
    const TrayKind wanted =
        chooseTray(watcherPresent() && !refused_, QSystemTrayIcon::isSystemTrayAvailable());
    // Without any tray the XEmbed icon waits for one to appear.
    const bool wantsItem = wanted == TrayKind::statusNotifier;
    // Nothing changes while the wanted kind is in place. Both pointers are null in the
    // constructor, so its call makes one of them, and current() relies on that.
    if (wantsItem ? statusNotifier_ != nullptr : xembed_ != nullptr) return;
    if (wantsItem) {
        xembed_.reset();
        statusNotifier_ = std::make_unique<StatusNotifierTrayIcon>(
            bus_, clock_, translator_, options_, ++instances_, [this](const QString& reason) {
                std::fprintf(stderr, "keelbar: %s\n", reason.toLocal8Bit().constData());
                // Set before the later choose(), which would otherwise pick the item again. That
                // call destroys the item whose callback is still running here, hence the delay.
                refused_ = true;
                // Not from within the item's own call.
                QTimer::singleShot(0, this, [this] { choose(); });
            });
        statusNotifier_->setListener(listener_);
    } else {
        statusNotifier_.reset();
        xembed_ = std::make_unique<XEmbedTrayIcon>();
        xembed_->setListener(listener_);
    }
    if (look_) current().apply(*look_);
    // The listener gives the new tray its native menu before the watcher shows the item.
    if (listener_) listener_->trayChanged();
    if (statusNotifier_ && look_) statusNotifier_->registerWithWatcher();
}

TrayIcon& HostTrayIcon::current() {
    if (statusNotifier_) return *statusNotifier_;
    return *xembed_;
}

void HostTrayIcon::setListener(TrayIconListener* listener) {
    listener_ = listener;
    current().setListener(listener);
}

TrayKind HostTrayIcon::kind() const {
    // Unlike current(), this can say that there is no tray, as the XEmbed icon exists even while
    // nothing can show it.
    return chooseTray(statusNotifier_ != nullptr, QSystemTrayIcon::isSystemTrayAvailable());
}

void HostTrayIcon::apply(const StatusItemLook& look) {
    // Read before look_ is set: only the first look registers the item, since choose() registers
    // those made later.
    const bool first = !look_;
    look_ = look;
    current().apply(look);
    // The watcher shows the item once it has a look to show.
    if (first && statusNotifier_) statusNotifier_->registerWithWatcher();
}

void HostTrayIcon::setNativeMenu(NativeMenu menu) {
    current().setNativeMenu(std::move(menu));
}

bool HostTrayIcon::iconIsVisible() {
    return kind() != TrayKind::none && current().iconIsVisible();
}

bool HostTrayIcon::openMenuAtIcon(PopupMenu& menu) {
    return kind() != TrayKind::none && current().openMenuAtIcon(menu);
}

}  // namespace keelbar
