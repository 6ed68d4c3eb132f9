#pragma once
// The uptime clock of a POSIX host: CLOCK_MONOTONIC in seconds.

#include "model/Clock.h"

namespace keelbar {

class MonotonicUptimeClock : public UptimeClock {
  public:
    double uptime() override;
};

}  // namespace keelbar
