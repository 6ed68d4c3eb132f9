#pragma once
// Network-change notifications from a route-netlink socket, read when the main loop's socket
// notifier says it is readable, and the VPN back end's own change reports, handed from its
// thread to the main loop. Without either there are no notifications and polling carries on
// alone.

#include <QObject>
#include <QSocketNotifier>
#include <memory>

#include "menubar/linux/NetlinkChangeReader.h"
#include "menubar/linux/NetlinkSocket.h"
#include "model/MonitorContext.h"
#include "model/VPNBackend.h"

namespace keelbar {

class QtNetworkChangeSource : public NetworkChangeSource {
  public:
    explicit QtNetworkChangeSource(VPNBackend& backend) : backend_(backend) {}
    ~QtNetworkChangeSource() override;
    QtNetworkChangeSource(const QtNetworkChangeSource&) = delete;
    QtNetworkChangeSource& operator=(const QtNetworkChangeSource&) = delete;

    bool watch(std::function<void()> changed) override;

  private:
    VPNBackend& backend_;
    // Lives on the main thread: the back end's reports are queued to it.
    QObject mainThread_;
    std::unique_ptr<NetlinkSocket> socket_;
    std::unique_ptr<NetlinkChangeReader> reader_;
    std::unique_ptr<QSocketNotifier> notifier_;
    std::function<void()> changed_;
};

}  // namespace keelbar
