#pragma once
// Network-change notifications from a route-netlink socket, read when the main loop's socket
// notifier says it is readable. Without a socket there are no notifications and polling
// carries on alone.

#include <QSocketNotifier>
#include <memory>

#include "NetlinkChangeReader.h"
#include "NetlinkSocket.h"
#include "NetworkChangeSource.h"

namespace keelbar {

class QtNetworkChangeSource : public NetworkChangeSource {
  public:
    bool watch(const Watch& what, std::function<void()> changed) override;

  private:
    std::unique_ptr<NetlinkSocket> socket_;
    std::unique_ptr<NetlinkChangeReader> reader_;
    std::unique_ptr<QSocketNotifier> notifier_;
    std::function<void()> changed_;
};

}  // namespace keelbar
