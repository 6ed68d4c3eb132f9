#pragma once
// The real wall clock, and sleeping that resumes after signals until the time has passed.

#include "model/Clock.h"

namespace keelbar {

class SystemClock : public Clock {
  public:
    TimePoint now() override;
    void sleep(Seconds duration) override;
};

}  // namespace keelbar
