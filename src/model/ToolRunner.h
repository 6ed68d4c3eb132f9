#pragma once
// Runs the network-configuration tool with the given arguments and returns what it printed
// on standard output (raw bytes; empty when the tool cannot be started).

#include <string>
#include <vector>

namespace keelbar {

class ToolRunner {
  public:
    virtual ~ToolRunner() = default;
    virtual std::string run(const std::vector<std::string>& arguments) = 0;
};

}  // namespace keelbar
