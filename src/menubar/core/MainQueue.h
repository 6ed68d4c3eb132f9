#pragma once
// Work for the main thread: at a later turn of the event loop, or after a delay.

#include <functional>

#include "model/TimePoint.h"

namespace keelbar {

class MainQueue {
  public:
    virtual ~MainQueue() = default;
    virtual void async(std::function<void()> work) = 0;
    virtual void after(Seconds delay, std::function<void()> work) = 0;
};

}  // namespace keelbar
