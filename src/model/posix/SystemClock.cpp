#include "model/posix/SystemClock.h"

#include <thread>

namespace keelbar {

TimePoint SystemClock::now() {
    return std::chrono::time_point_cast<Seconds>(std::chrono::system_clock::now());
}

void SystemClock::sleep(Seconds duration) {
    std::this_thread::sleep_for(duration);
}

}  // namespace keelbar
