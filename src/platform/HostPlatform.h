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
    ~HostPlatform();
    HostPlatform(const HostPlatform&) = delete;
    HostPlatform& operator=(const HostPlatform&) = delete;

    ServiceContext services();

  private:
    std::shared_ptr<void> backend_;  // what the tool runner and starter work through, if anything
    std::unique_ptr<ToolRunner> tool_;
    std::unique_ptr<ConnectionStarter> starter_;
    MonotonicUptimeClock uptime_;
    SystemClock clock_;
};

}  // namespace keelbar
