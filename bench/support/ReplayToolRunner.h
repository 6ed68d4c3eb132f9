#pragma once
// A tool runner that answers every command with the same recorded output, so that only the
// program's own work on that output is measured.

#include <string>
#include <utility>
#include <vector>

#include "model/ToolRunner.h"

namespace keelbar::bench {

class ReplayToolRunner : public ToolRunner {
  public:
    explicit ReplayToolRunner(std::string output) : output_(std::move(output)) {}
    ToolRun run(const std::vector<std::string>&) override { return {output_, 0, {}}; }

  private:
    std::string output_;
};

}  // namespace keelbar::bench
