#pragma once
// The single instance's channel where there is no session bus: the running tray application
// holds a lock file and listens on a Unix socket beside it, both in a folder private to the
// user; a later start finds the lock taken and asks over the socket. Each side hears only the
// user's own processes on the other end.

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "menubar/core/SingleInstance.h"
#include "menubar/posix/FileDescriptor.h"
#include "model/EventLoop.h"
#include "model/Translator.h"
#include "model/posix/PrivateFolder.h"

namespace keelbar {

class UnixSocketInstanceChannel : public InstanceChannel {
  public:
    // How long a later start waits for the running one's answer, and the running one for a
    // request once a peer has connected.
    static constexpr std::chrono::milliseconds answerTime{5000};

    // `socket` and `lock` are in one folder, which must be the user's alone (PrivateFolder) and
    // hold a lock file of the user's; without them, or where they fail those checks, there is
    // nowhere to meet and every start runs on its own. Requests
    // reach `showMenu` through `loop`, which must outlive the channel; they are answered there,
    // so a running instance whose main loop is stuck does not answer. `translator` words the
    // failures.
    UnixSocketInstanceChannel(std::filesystem::path socket, std::filesystem::path lock,
                              EventLoop& loop, const Translator& translator,
                              std::chrono::milliseconds patience = answerTime);
    ~UnixSocketInstanceChannel() override;
    UnixSocketInstanceChannel(const UnixSocketInstanceChannel&) = delete;
    UnixSocketInstanceChannel& operator=(const UnixSocketInstanceChannel&) = delete;

    bool claim() override;
    std::optional<std::string> askToShowMenu() override;
    void serve(std::function<void()> showMenu) override;

  private:
    struct Requests;

    // Listens on the socket and starts the thread that takes the requests.
    void startListening();
    // Runs on the listening thread until the wake pipe is written to; hands each request to
    // the main loop for `requests`, while they exist.
    void acceptRequests(const std::weak_ptr<Requests>& requests);

    std::filesystem::path socket_;
    std::filesystem::path lock_;
    EventLoop& loop_;
    const Translator& translator_;
    const std::chrono::milliseconds patience_;
    // The folder checked, which the socket's and lock's names are taken relative to.
    std::optional<PrivateFolder> folder_;
    FileDescriptor lockFile_;
    FileDescriptor listening_;
    FileDescriptor wakeRead_;
    FileDescriptor wakeWrite_;
    // Main thread only; the listening thread's posted work holds it weakly.
    std::shared_ptr<Requests> requests_;
    std::thread listener_;
};

}  // namespace keelbar
