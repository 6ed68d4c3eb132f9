#pragma once
// What a monitoring VPNManager needs beyond its services: the main loop's one-shot timer and
// the network-change notifications.

#include "MainLoopTimer.h"
#include "NetworkChangeSource.h"

namespace keelbar {

struct MonitorContext {
    MainLoopTimer& timer;
    NetworkChangeSource& changes;
};

}  // namespace keelbar
