#pragma once
// The icon on a StatusNotifierItem host: our item and its native menu on the session bus under
// a name of their own, registered with the StatusNotifierWatcher. Hosts draw the icon, the
// label and the menu; the menu's events reach the application through the listener.

#include <QDBusConnection>
#include <QDBusMessage>
#include <QObject>
#include <QString>
#include <QTimer>
#include <functional>
#include <optional>
#include <string>

#include "menubar/core/TrayHost.h"
#include "menubar/qt/DBusMenuExporter.h"
#include "menubar/qt/StatusNotifierItem.h"
#include "menubar/qt/TrayIcon.h"
#include "model/Clock.h"
#include "model/Translator.h"

namespace keelbar {

class StatusNotifierTrayIcon : public QObject, public TrayIcon {
  public:
    static constexpr const char* watcherService = "org.kde.StatusNotifierWatcher";
    static constexpr const char* watcherPath = "/StatusNotifierWatcher";
    static constexpr const char* itemPath = "/StatusNotifierItem";
    static constexpr const char* menuPath = "/MenuBar";

    struct Options {
        // Where hosts look for the themed icons beside the system's themes.
        QString iconThemePath;
        // What the themed icons are named after.
        std::string applicationID;
    };

    // `instance` tells this process's items apart in their bus name. `refused`: the bus or the
    // watcher would not take the item, with the reason in the language of `translator`; the
    // icon is not shown then.
    StatusNotifierTrayIcon(QDBusConnection bus, Clock& clock, const Translator& translator,
                           Options options, int instance,
                           std::function<void(const QString&)> refused);
    ~StatusNotifierTrayIcon() override;

    // Asks the watcher to show the item; again after the watcher came back.
    void registerWithWatcher();

    // What the host that shows the item draws: the label, symbolic icons in its own ink.
    void setHostTraits(const TrayHostTraits& traits);

    void setListener(TrayIconListener* listener) override { listener_ = listener; }
    TrayKind kind() const override { return TrayKind::statusNotifier; }
    bool drawsLabels() const override { return traits_.drawsLabels; }
    void apply(const StatusItemLook& look) override;
    void setNativeMenu(NativeMenu menu) override { exporter_.setMenu(std::move(menu)); }
    // Seen as soon as a host shows the watcher's items.
    bool iconIsVisible() override;
    // Asks the host to open the native menu where it does so when asked; false elsewhere, so
    // that the program shows its own.
    bool openMenuAtIcon(PopupMenu& menu) override;
    std::optional<std::string> takeActivationToken() override;
    void declineActivationToken() override;

    const QString& serviceName() const { return serviceName_; }
    StatusNotifierItem& item() { return item_; }
    DBusMenuExporter& exporter() { return exporter_; }

  private:
    QDBusConnection bus_;
    QString serviceName_;
    const Translator& translator_;
    Options options_;
    std::function<void(const QString&)> refused_;
    TrayIconListener* listener_ = nullptr;
    DBusMenuExporter exporter_;
    StatusNotifierItem item_;
    bool exported_ = false;
    TrayHostTraits traits_;
    std::optional<StatusItemLook> look_;
    // The host's latest token and its call, not answered yet: a host that is told the token
    // went unused ends the wait it shows (a busy pointer) at once.
    struct PendingToken {
        std::string token;
        QDBusMessage call;
    };
    std::optional<PendingToken> pendingToken_;
    QTimer tokenExpiry_;
};

}  // namespace keelbar
