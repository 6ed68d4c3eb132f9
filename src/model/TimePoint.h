#pragma once
// Wall-clock points in time with sub-second precision, and durations in seconds as doubles.

#include <chrono>

namespace keelbar {

using Seconds = std::chrono::duration<double>;
using TimePoint = std::chrono::time_point<std::chrono::system_clock, Seconds>;

}  // namespace keelbar
