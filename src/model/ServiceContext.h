#pragma once
// The platform a VPNService works through: the back end that reads and switches the
// configurations, and the wall clock.

#include "Clock.h"
#include "VPNBackend.h"

namespace keelbar {

struct ServiceContext {
    VPNBackend& backend;
    Clock& clock;
};

}  // namespace keelbar
