#pragma once
// What a monitoring VPNManager needs beyond its services: the main loop's one-shot timer,
// the network-change notifications, and the lock its switching decisions share with other
// Keelbar processes.

#include "model/MainLoopTimer.h"
#include "model/NetworkChangeSource.h"
#include "model/SwitchLock.h"

namespace keelbar {

struct MonitorContext {
    MainLoopTimer& timer;
    NetworkChangeSource& changes;
    SwitchLock& switchLock;
};

}  // namespace keelbar
