#pragma once
// One one-shot timer on the main event loop. It fires also while a menu is open.

#include <functional>

#include "model/TimePoint.h"

namespace keelbar {

class MainLoopTimer {
  public:
    virtual ~MainLoopTimer() = default;
    // Runs `action` once, `after` from now, replacing whatever was scheduled before.
    virtual void schedule(Seconds after, std::function<void()> action) = 0;
    // Forgets the scheduled action, if any.
    virtual void cancel() = 0;
};

}  // namespace keelbar
