#pragma once
// What a monitoring VPNManager works through beyond its services: the main event loop, the
// network-change notifications, and the switch lock it shares with other processes, taken
// without waiting on the main thread.

#include <functional>

#include "model/DebugLog.h"
#include "model/DeferredSwitchLock.h"
#include "model/EventLoop.h"

namespace keelbar {

// Tells of changes to the host's network state (interfaces, IPv4 addresses and routes), in
// whatever terms the host watches them. The back end's own news reaches the manager directly.
class NetworkChangeSource {
  public:
    virtual ~NetworkChangeSource() = default;
    // Starts calling `changed` on the main thread at every change. Returns false when no
    // watch could be set up; nothing is delivered then.
    virtual bool watch(std::function<void()> changed) = 0;
};

// What a monitoring VPNManager needs beyond its services: the main event loop for its timer,
// the network-change notifications, and the lock its switching decisions share with other
// Keelbar processes.
struct MonitorContext {
    EventLoop& loop;
    NetworkChangeSource& changes;
    DeferredSwitchLock& switchLock;
    // Hears the switching decisions and why they were taken.
    DebugLog& log;
};

}  // namespace keelbar
