/*
 * Reads wall and monotonic time as seconds, and hands sleeping to the standard library.
 */
#include "model/posix/SystemClock.h"

#include <time.h>

#include <thread>

namespace keelbar {

TimePoint SystemClock::now() {
    return std::chrono::time_point_cast<Seconds>(std::chrono::system_clock::now());
}

double SystemClock::uptime() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    // Five seconds and 250000000 ns give 5.25.
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

void SystemClock::sleep(Seconds duration) {
    std::this_thread::sleep_for(duration);
}

}  // namespace keelbar
