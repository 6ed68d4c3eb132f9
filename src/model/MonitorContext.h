#pragma once
// What a monitoring VPNManager works through beyond its services: the main loop's one-shot
// timer, the network-change notifications, and the switch lock it shares with other processes.

#include <functional>
#include <string>
#include <vector>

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

// Tells of changes to the host's network state (interfaces, IPv4 addresses and routes).
class NetworkChangeSource {
  public:
    // What to watch, in the terms of the platform's dynamic store; hosts without one watch
    // the equivalent state of their own.
    struct Watch {
        std::string storeName;
        std::vector<std::string> keys;
        std::vector<std::string> patterns;
    };

    virtual ~NetworkChangeSource() = default;
    // Starts calling `changed` on the main thread at every change. Returns false when no
    // watch could be set up; nothing is delivered then.
    virtual bool watch(const Watch& what, std::function<void()> changed) = 0;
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
