#pragma once
// Runs the network-configuration tool at a fixed path as a child process.

#include "ToolRunner.h"

namespace keelbar {

class ProcessToolRunner : public ToolRunner {
  public:
    explicit ProcessToolRunner(std::string path) : path_(std::move(path)) {}
    std::string run(const std::vector<std::string>& arguments) override;

  private:
    std::string path_;
};

}  // namespace keelbar
