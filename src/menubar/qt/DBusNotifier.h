#pragma once
// The desktop's notifications, asked of the notification server on the session bus
// (org.freedesktop.Notifications) and never waited for: a call goes out and its answer, when
// one comes, is only looked at for an error, which goes to the maintainers' log. Each
// notification is new (none replaces another), with no actions, the server's own timeout and
// normal urgency; it names the program by its launcher entry and its icon. A body is sent as
// text: escaped for a server that reads markup, which one is taken to do until its
// capabilities, asked once at the start, say it does not.

#include <QDBusConnection>
#include <QObject>
#include <string>

#include "menubar/core/Notifier.h"
#include "model/DebugLog.h"

namespace keelbar {

class DBusNotifier : public Notifier {
  public:
    // `applicationId` names the launcher entry and the icon. On a bus that is not connected,
    // nothing is shown.
    DBusNotifier(const QDBusConnection& bus, const std::string& applicationId, DebugLog& log);

    void show(const std::string& summary, const std::string& body) override;

  private:
    QDBusConnection bus_;
    QString applicationId_;
    DebugLog& log_;
    // Whether the server reads the body as markup, so that a name or a reason in it must be
    // escaped not to become markup.
    bool bodyIsMarkup_ = true;
    // The calls not yet answered; those still out when the notifier goes are dropped with it.
    QObject calls_;
};

}  // namespace keelbar
