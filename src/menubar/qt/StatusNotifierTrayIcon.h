#pragma once
// The icon on a StatusNotifierItem host: our item and its native menu on the session bus under
// a name of their own, registered with the StatusNotifierWatcher. Hosts draw the icon, the
// label and the menu; the menu's events reach the application through the listener.

#include <QDBusConnection>
#include <QObject>
#include <QString>
#include <functional>
#include <string>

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

    // How the menu opens when the program asks for it (a later start, the welcome notice):
    // hosts are asked to open theirs, which the protocol allows but not every host does; where
    // the program can place its own menu at the pointer (X11), it does that instead.
    enum class ProgramOpening { askHost, ownMenuAtPointer };

    struct Options {
        // Where hosts look for the themed icons beside the system's themes.
        QString iconThemePath;
        // What the themed icons are named after.
        std::string applicationID;
        ProgramOpening opening = ProgramOpening::askHost;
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

    void setListener(TrayIconListener* listener) override { listener_ = listener; }
    TrayKind kind() const override { return TrayKind::statusNotifier; }
    void apply(const StatusItemLook& look) override;
    void setNativeMenu(NativeMenu menu) override { exporter_.setMenu(std::move(menu)); }
    // Seen as soon as a host shows the watcher's items.
    bool iconIsVisible() override;
    // Asks the hosts to open the native menu; false where the program opens its own instead.
    bool openMenuAtIcon(PopupMenu& menu) override;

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
};

}  // namespace keelbar
