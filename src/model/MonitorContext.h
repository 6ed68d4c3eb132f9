#pragma once
// What a monitoring VPNManager works through beyond its services: the main event loop, the
// network-change notifications, the switch lock it shares with other processes, taken
// without waiting on the main thread, and the reads made away from it.

#include <functional>

#include "model/BackgroundReader.h"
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
// the network-change notifications, the lock its switching decisions share with other
// Keelbar processes, and the reader that reads the back end off the main thread.
struct MonitorContext {
    EventLoop& loop;
    NetworkChangeSource& changes;
    DeferredSwitchLock& switchLock;
    // Hears the switching decisions and why they were taken.
    DebugLog& log;
    // Reads the same back end as the services' context, taking turns with it.
    BackgroundReader& reader;
};

}  // namespace keelbar
