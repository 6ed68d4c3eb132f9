#pragma once
// The host's clocks: the wall clock, CLOCK_MONOTONIC as the uptime clock, and sleeping that
// resumes after signals until the time has passed.

#include "model/Clock.h"

namespace keelbar {

class SystemClock : public Clock {
  public:
    TimePoint now() override;
    double uptime() override;
    void sleep(Seconds duration) override;
};

}  // namespace keelbar
