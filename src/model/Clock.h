#pragma once
// Time: wall-clock points and durations in seconds, and the one clock the program reads: the
// wall clock, the host's uptime clock and a blocking sleep.

#include <chrono>

namespace keelbar {

// Wall-clock points in time with sub-second precision, and durations in seconds as doubles.
using Seconds = std::chrono::duration<double>;
using TimePoint = std::chrono::time_point<std::chrono::system_clock, Seconds>;

// The wall clock, the host's monotonic uptime clock (in which the network tool reports connect
// times) and a blocking sleep of the calling thread.
class Clock {
  public:
    virtual ~Clock() = default;
    virtual TimePoint now() = 0;
    // Seconds on the uptime clock.
    virtual double uptime() = 0;
    virtual void sleep(Seconds duration) = 0;
};

}  // namespace keelbar
