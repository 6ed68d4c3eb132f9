#pragma once
// The single instance's channel on the session bus: the running tray application owns the
// program's well-known name, and a later start calls its ShowMenu method.

#include <QDBusConnection>
#include <QDBusContext>
#include <QObject>
#include <functional>

#include "menubar/core/SingleInstance.h"

namespace keelbar {

class DBusInstanceChannel : public QObject, public InstanceChannel, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", KEELBAR_BUS_NAME)

  public:
    static constexpr const char* name = KEELBAR_BUS_NAME;
    static constexpr const char* path = KEELBAR_BUS_PATH;
    // How long a later start waits for the running one's answer.
    static constexpr int answerMilliseconds = 5000;

    explicit DBusInstanceChannel(QDBusConnection bus);
    ~DBusInstanceChannel() override;

    bool claim() override;
    std::optional<std::string> askToShowMenu() override;
    void serve(std::function<void()> showMenu) override;

  public slots:
    // A later start asks; the menu opens once the answer has gone.
    Q_SCRIPTABLE void ShowMenu();

  private:
    void deliver();

    QDBusConnection bus_;
    bool claimed_ = false;
    std::function<void()> showMenu_;
    bool requested_ = false;
};

}  // namespace keelbar
