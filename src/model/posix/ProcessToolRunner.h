#pragma once
// Runs the network-configuration tool at a fixed path as a child process, within bounds.

#include "model/ToolRunner.h"
#include "model/posix/Subprocess.h"

namespace keelbar {

class ProcessToolRunner : public ToolRunner {
  public:
    explicit ProcessToolRunner(std::string path, Subprocess::Limits limits = {})
        : path_(std::move(path)), limits_(limits) {}
    ToolRun run(const std::vector<std::string>& arguments) override;

  private:
    std::string path_;
    Subprocess::Limits limits_;
};

}  // namespace keelbar
