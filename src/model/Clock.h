#pragma once
// Time: wall-clock points and durations in seconds, the wall clock with a blocking sleep, and
// the host's uptime clock.

#include <chrono>

namespace keelbar {

// Wall-clock points in time with sub-second precision, and durations in seconds as doubles.
using Seconds = std::chrono::duration<double>;
using TimePoint = std::chrono::time_point<std::chrono::system_clock, Seconds>;

// The wall clock and a blocking sleep of the calling thread.
class Clock {
  public:
    virtual ~Clock() = default;
    virtual TimePoint now() = 0;
    virtual void sleep(Seconds duration) = 0;
};

// The host's monotonic uptime clock, in which the tool reports connect times.
class UptimeClock {
  public:
    virtual ~UptimeClock() = default;
    // Seconds on the uptime clock.
    virtual double uptime() = 0;
};

}  // namespace keelbar
