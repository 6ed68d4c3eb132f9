#pragma once
// The platform a VPNService works through: the tool, the connection start and the clocks.

#include "Clock.h"
#include "ConnectionStarter.h"
#include "ToolRunner.h"
#include "UptimeClock.h"

namespace keelbar {

struct ServiceContext {
    ToolRunner& tool;
    ConnectionStarter& starter;
    UptimeClock& uptime;
    Clock& clock;
};

}  // namespace keelbar
