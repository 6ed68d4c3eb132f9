#pragma once
// The wall clock and a blocking sleep of the calling thread.

#include "model/TimePoint.h"

namespace keelbar {

class Clock {
  public:
    virtual ~Clock() = default;
    virtual TimePoint now() = 0;
    virtual void sleep(Seconds duration) = 0;
};

}  // namespace keelbar
