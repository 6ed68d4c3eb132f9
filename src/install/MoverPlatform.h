#pragma once
// The platform the self-installation works through; both must outlive its background work.

#include "install/MoverDesktop.h"
#include "install/MoverSystem.h"

namespace keelbar {

struct MoverPlatform {
    MoverSystem& system;
    MoverDesktop& desktop;
};

}  // namespace keelbar
