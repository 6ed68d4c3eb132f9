#pragma once
// Starts a connection on a host without the system-configuration library: runs the tool
// with "--nc" "start" and the identifier; exit status 0 means the start was accepted.

#include "ConnectionStarter.h"

namespace keelbar {

class ToolConnectionStarter : public ConnectionStarter {
  public:
    explicit ToolConnectionStarter(std::string path) : path_(std::move(path)) {}
    bool start(const std::string& serviceID) override;

  private:
    std::string path_;
};

}  // namespace keelbar
