#pragma once
// Runs the network-configuration tool at a fixed path as a child process, within bounds; an
// exit status other than 0 is told with the last line the tool wrote on standard error.

#include "model/ToolRunner.h"
#include "model/posix/Subprocess.h"

namespace keelbar {

class ProcessToolRunner : public ToolRunner {
  public:
    // `translator` words the failures.
    ProcessToolRunner(std::string path, const Translator& translator,
                      Subprocess::Limits limits = {})
        : path_(std::move(path)), translator_(translator), limits_(limits) {}
    ToolRun run(const std::vector<std::string>& arguments) override;
    ToolRun runReusing(const std::vector<std::string>& arguments, std::string buffer) override;

  private:
    std::string path_;
    const Translator& translator_;
    Subprocess::Limits limits_;
};

}  // namespace keelbar
