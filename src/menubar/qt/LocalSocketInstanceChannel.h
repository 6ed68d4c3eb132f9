#pragma once
// The single instance's channel where there is no session bus: the running tray application
// holds a lock file and listens on a local socket beside it, both in a folder private to the
// user; a later start finds the lock taken and asks over the socket.

#include <QLocalServer>
#include <QObject>
#include <filesystem>
#include <functional>

#include "menubar/core/SingleInstance.h"
#include "model/Translator.h"

namespace keelbar {

class LocalSocketInstanceChannel : public QObject, public InstanceChannel {
  public:
    // How long a later start waits to reach the running one, and for its answer.
    static constexpr int answerMilliseconds = 5000;

    // Without a socket path there is nowhere to meet: every start runs on its own.
    // `translator` words the failures.
    LocalSocketInstanceChannel(std::filesystem::path socket, std::filesystem::path lock,
                               const Translator& translator);
    ~LocalSocketInstanceChannel() override;

    bool claim() override;
    std::optional<std::string> askToShowMenu() override;
    void serve(std::function<void()> showMenu) override;

  private:
    void answer(class QLocalSocket* connection);
    void deliver();

    std::filesystem::path socket_;
    std::filesystem::path lock_;
    const Translator& translator_;
    int lockFd_ = -1;
    QLocalServer server_;
    std::function<void()> showMenu_;
    bool requested_ = false;
};

}  // namespace keelbar
