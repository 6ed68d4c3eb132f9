#pragma once
// The host's monotonic uptime clock, in which the tool reports connect times.

namespace keelbar {

class UptimeClock {
  public:
    virtual ~UptimeClock() = default;
    // Seconds on the uptime clock.
    virtual double uptime() = 0;
};

}  // namespace keelbar
