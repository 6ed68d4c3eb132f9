#pragma once
// Network-change notifications from a route-netlink socket, read when the main loop's socket
// notifier says it is readable. Without one there are no notifications and polling carries on
// alone; the VPN back end's own news reaches the manager without passing here.

#include <QSocketNotifier>
#include <memory>

#include "menubar/linux/NetlinkChangeReader.h"
#include "menubar/linux/NetlinkSocket.h"
#include "model/MonitorContext.h"

namespace keelbar {

class QtNetworkChangeSource : public NetworkChangeSource {
  public:
    QtNetworkChangeSource() = default;
    QtNetworkChangeSource(const QtNetworkChangeSource&) = delete;
    QtNetworkChangeSource& operator=(const QtNetworkChangeSource&) = delete;

    bool watch(std::function<void()> changed) override;

  private:
    std::unique_ptr<NetlinkSocket> socket_;
    std::unique_ptr<NetlinkChangeReader> reader_;
    std::unique_ptr<QSocketNotifier> notifier_;
    std::function<void()> changed_;
};

}  // namespace keelbar
