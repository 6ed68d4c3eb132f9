#pragma once
// What a monitoring VPNManager works through beyond its services: the main loop's one-shot
// timer, the network-change notifications, and the switch lock it shares with other processes.

#include <functional>

#include "model/Clock.h"
#include "model/SwitchLock.h"

namespace keelbar {

// One one-shot timer on the main event loop. It fires also while a menu is open.
class MainLoopTimer {
  public:
    virtual ~MainLoopTimer() = default;
    // Runs `action` once, `after` from now, replacing whatever was scheduled before.
    virtual void schedule(Seconds after, std::function<void()> action) = 0;
    // Forgets the scheduled action, if any.
    virtual void cancel() = 0;
};

// Tells of changes to the host's network state (interfaces, IPv4 addresses and routes), in
// whatever terms the host watches them.
class NetworkChangeSource {
  public:
    virtual ~NetworkChangeSource() = default;
    // Starts calling `changed` on the main thread at every change. Returns false when no
    // watch could be set up; nothing is delivered then.
    virtual bool watch(std::function<void()> changed) = 0;
};

// What a monitoring VPNManager needs beyond its services: the main loop's one-shot timer,
// the network-change notifications, and the lock its switching decisions share with other
// Keelbar processes.
struct MonitorContext {
    MainLoopTimer& timer;
    NetworkChangeSource& changes;
    SwitchLock& switchLock;
};

}  // namespace keelbar
