#pragma once
// Starts a connection on a host without the system-configuration library: runs the tool
// with "--nc" "start" and the identifier, within bounds; exit status 0 means the start was
// accepted.

#include "model/ToolRunner.h"
#include "model/posix/Subprocess.h"

namespace keelbar {

class ToolConnectionStarter : public ConnectionStarter {
  public:
    explicit ToolConnectionStarter(std::string path, Subprocess::Limits limits = {})
        : path_(std::move(path)), limits_(limits) {}
    bool start(const std::string& serviceID) override;

  private:
    std::string path_;
    Subprocess::Limits limits_;
    // A start says only yes or no: why a run failed is not shown.
    Untranslated unshownFailures_;
};

}  // namespace keelbar
