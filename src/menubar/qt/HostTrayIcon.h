#pragma once
// The one place that decides which tray shows the icon: our StatusNotifierItem while a
// StatusNotifierWatcher on the session bus says a host shows its items, else, on X11,
// QSystemTrayIcon's XEmbed icon. It follows the watcher and its hosts as they come and go,
// learns which program hosts the items, and hands the look and the native menu to the tray in
// use.
//
// Qt decides once per process whether a QSystemTrayIcon is a D-Bus item or an XEmbed icon,
// from whether a host is registered when it is first asked. So nothing here asks Qt about its
// tray while a host is registered: the XEmbed icon is made only when none is, and its choice
// then stays XEmbed for good.

#include <QDBusConnection>
#include <QDBusServiceWatcher>
#include <QObject>
#include <functional>
#include <memory>
#include <optional>

#include "menubar/core/TrayHost.h"
#include "menubar/qt/StatusNotifierTrayIcon.h"
#include "menubar/qt/TrayIcon.h"
#include "menubar/qt/XEmbedTrayIcon.h"
#include "model/Clock.h"
#include "model/Translator.h"

namespace keelbar {

class HostTrayIcon : public QObject, public TrayIcon {
    Q_OBJECT

  public:
    // `bus`: the session bus, or a disconnected connection where there is none. `translator`
    // words what is said when the item is refused. `x11`: the display is X11's, where XEmbed
    // trays live. `noTrayAtStart` is called once if, when the start has settled (no watcher
    // at once, else its first answer), no tray shows the icon.
    HostTrayIcon(QDBusConnection bus, Clock& clock, const Translator& translator,
                 StatusNotifierTrayIcon::Options options, bool x11,
                 std::function<void()> noTrayAtStart = {});
    ~HostTrayIcon() override;

    void setListener(TrayIconListener* listener) override;
    TrayKind kind() const override;
    bool drawsLabels() const override;
    void apply(const StatusItemLook& look) override;
    void setNativeMenu(NativeMenu menu) override;
    bool iconIsVisible() override;
    bool openMenuAtIcon(PopupMenu& menu) override;
    std::optional<std::string> takeActivationToken() override;
    void declineActivationToken() override;

    // The item while it is ours to show; none while the XEmbed icon is in use.
    StatusNotifierTrayIcon* statusNotifier() { return statusNotifier_.get(); }

  private slots:
    // The watcher's hosts came or went: asks again whether one shows the items.
    void hostsChanged();

  private:
    bool hostShowsItems() const;
    // Asks the watcher, without waiting, whether a host is registered and who runs it.
    void askWatcher();
    // Puts the tray that the session calls for in place, telling the listener when it changed.
    void choose();
    // The start has settled: tells once whether no tray shows the icon.
    void settleStart();
    TrayIcon& current();
    const TrayIcon& current() const;

    QDBusConnection bus_;
    Clock& clock_;
    const Translator& translator_;
    StatusNotifierTrayIcon::Options options_;
    bool x11_;
    QDBusServiceWatcher watcher_;
    std::unique_ptr<StatusNotifierTrayIcon> statusNotifier_;
    std::unique_ptr<XEmbedTrayIcon> xembed_;
    TrayIconListener* listener_ = nullptr;
    std::optional<StatusItemLook> look_;
    bool watcherPresent_ = false;
    // Until the watcher answers, a watcher counts as showing its items: the item waits for it
    // rather than Qt being asked about its tray too early.
    bool hostRegistered_ = false;
    TrayHostTraits traits_;
    // The watcher would not take our item; the XEmbed icon stands in until it comes back.
    bool refused_ = false;
    int instances_ = 0;
    // Answers to an older question are dropped.
    int question_ = 0;
    std::function<void()> noTrayAtStart_;
    bool startSettled_ = false;
};

}  // namespace keelbar
