#pragma once
// The main thread's event loop: work to run at a later turn and work to run after a delay.
// Delayed work fires also while a menu is open.

#include <cstdint>
#include <functional>

#include "model/Clock.h"

namespace keelbar {

class EventLoop {
  public:
    using TimerID = std::uint64_t;

    virtual ~EventLoop() = default;
    // Runs `work` on the main thread at a later turn of the loop. May be called from any thread.
    virtual void post(std::function<void()> work) = 0;
    // Runs `work` once on the main thread, `delay` from now. Main thread only.
    virtual TimerID after(Seconds delay, std::function<void()> work) = 0;
    // Forgets delayed work that has not run yet; an identifier already run or cancelled is
    // ignored. Main thread only.
    virtual void cancel(TimerID timer) = 0;
};

}  // namespace keelbar
