#pragma once
// The platform the self-installation works through; both must outlive its background work.

#include "MoverDesktop.h"
#include "MoverSystem.h"

namespace keelbar {

struct MoverPlatform {
    MoverSystem& system;
    MoverDesktop& desktop;
};

}  // namespace keelbar
