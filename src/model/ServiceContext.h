#pragma once
// The platform a VPNService works through: the back end that reads and switches the
// configurations, and the wall clock.

#include "model/Clock.h"
#include "model/VPNBackend.h"

namespace keelbar {

struct ServiceContext {
    VPNBackend& backend;
    Clock& clock;
};

}  // namespace keelbar
