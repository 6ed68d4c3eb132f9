#pragma once
// Picks this host's implementations of the connection model's seams and owns them.

#include <memory>
#include <string>

#include "MonotonicUptimeClock.h"
#include "ServiceContext.h"
#include "SystemClock.h"

namespace keelbar {

class HostPlatform {
  public:
    HostPlatform();
    ServiceContext services();

    // The network-configuration tool this build runs.
    static std::string toolPath();

  private:
    std::unique_ptr<ToolRunner> tool_;
    std::unique_ptr<ConnectionStarter> starter_;
    MonotonicUptimeClock uptime_;
    SystemClock clock_;
};

}  // namespace keelbar
