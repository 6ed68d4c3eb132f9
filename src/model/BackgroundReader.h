#pragma once
// Reads the back end away from the main thread, so that the tray goes on answering while the
// network tool runs; the reading comes back on the main loop.

#include <functional>

#include "model/VPNBackend.h"

namespace keelbar {

class BackgroundReader {
  public:
    virtual ~BackgroundReader() = default;
    // Reads every configuration on another thread and calls `done` with the reading on the
    // main loop. Requests made while a read waits to start are answered by that one read.
    // Main thread only.
    virtual void read(std::function<void(VPNReading)> done) = 0;
};

}  // namespace keelbar
