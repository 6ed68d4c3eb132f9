#pragma once
// The one place that decides which tray shows the icon: our StatusNotifierItem while a
// StatusNotifierWatcher is on the session bus, else QSystemTrayIcon's XEmbed icon. It follows
// the watcher as it comes and goes, and hands the look and the native menu to the tray in use.

#include <QDBusConnection>
#include <QDBusServiceWatcher>
#include <QObject>
#include <memory>
#include <optional>

#include "menubar/qt/StatusNotifierTrayIcon.h"
#include "menubar/qt/TrayIcon.h"
#include "menubar/qt/XEmbedTrayIcon.h"
#include "model/Clock.h"
#include "model/Translator.h"

namespace keelbar {

class HostTrayIcon : public QObject, public TrayIcon {
  public:
    // `bus`: the session bus, or a disconnected connection where there is none. `translator`
    // words what is said when the item is refused.
    HostTrayIcon(QDBusConnection bus, Clock& clock, const Translator& translator,
                 StatusNotifierTrayIcon::Options options);
    ~HostTrayIcon() override;

    void setListener(TrayIconListener* listener) override;
    TrayKind kind() const override;
    void apply(const StatusItemLook& look) override;
    void setNativeMenu(NativeMenu menu) override;
    bool iconIsVisible() override;
    bool openMenuAtIcon(PopupMenu& menu) override;

    // The item while it is ours to show; none while the XEmbed icon is in use.
    StatusNotifierTrayIcon* statusNotifier() { return statusNotifier_.get(); }

  private:
    bool watcherPresent() const;
    // Puts the tray that the session calls for in place, telling the listener when it changed.
    void choose();
    TrayIcon& current();

    QDBusConnection bus_;
    Clock& clock_;
    const Translator& translator_;
    StatusNotifierTrayIcon::Options options_;
    QDBusServiceWatcher watcher_;
    std::unique_ptr<StatusNotifierTrayIcon> statusNotifier_;
    std::unique_ptr<XEmbedTrayIcon> xembed_;
    TrayIconListener* listener_ = nullptr;
    std::optional<StatusItemLook> look_;
    // The watcher would not take our item; the XEmbed icon stands in until it comes back.
    bool refused_ = false;
    int instances_ = 0;
};

}  // namespace keelbar
