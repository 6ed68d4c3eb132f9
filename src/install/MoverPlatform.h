#pragma once
// The platform the self-installation works through; all must outlive its background work.

#include "install/MoverDesktop.h"
#include "install/MoverSystem.h"
#include "model/Clock.h"
#include "model/EventLoop.h"
#include "model/Translator.h"

namespace keelbar {

struct MoverPlatform {
    MoverSystem& system;
    MoverDesktop& desktop;
    // For its short waits, on the main thread and in the background.
    Clock& clock;
    // For finishing on the main thread what a background completion reports.
    EventLoop& loop;
    // For the texts of its alerts and failures.
    const Translator& translator;
};

}  // namespace keelbar
