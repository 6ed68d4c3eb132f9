#pragma once
// Picks this host's implementations of the connection model's seams and owns them: the back
// end chosen for this run (NetworkManager, the network tool, or the demo stand-in), the
// clocks and the switch lock.

#include <memory>
#include <optional>
#include <string>

#include "main/BackendChoice.h"
#include "model/ServiceContext.h"
#include "model/ToolRunner.h"
#include "model/posix/FlockSwitchLock.h"
#include "model/posix/SystemClock.h"

namespace keelbar {

class HostPlatform {
  public:
    enum class Mode {
        // One command: reads wait for the back end's answer, switches for its reply.
        commandLine,
        // The tray: nothing may block the main thread.
        menuBar,
    };

    explicit HostPlatform(Mode mode);
    ~HostPlatform();
    HostPlatform(const HostPlatform&) = delete;
    HostPlatform& operator=(const HostPlatform&) = delete;

    ServiceContext services() { return {*backend_, clock_}; }
    VPNBackend& backend() { return *backend_; }
    SwitchLock& switchLock() { return lock_; }
    Clock& clock() { return clock_; }
    const BackendChoice& choice() const { return choice_; }

  private:
    BackendChoice choice_;
    SystemClock clock_;
    std::unique_ptr<ToolRunner> tool_;
    std::unique_ptr<ConnectionStarter> starter_;
    std::unique_ptr<VPNBackend> backend_;
    FlockSwitchLock lock_;
};

}  // namespace keelbar
