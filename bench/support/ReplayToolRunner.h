#pragma once
// A tool runner that answers with recorded output, so that only the program's own work on that
// output is measured: the list for `--nc list`, a status for `--nc status`, nothing otherwise.

#include <string>
#include <utility>
#include <vector>

#include "model/ToolRunner.h"

namespace keelbar::bench {

class ReplayToolRunner : public ToolRunner {
  public:
    explicit ReplayToolRunner(std::string list, std::string status = {})
        : list_(std::move(list)), status_(std::move(status)) {}
    ToolRun run(const std::vector<std::string>& arguments) override {
        const std::string command = arguments.size() > 1 ? arguments[1] : std::string();
        if (command == "list") return {list_, 0, {}, {}};
        if (command == "status") return {status_, 0, {}, {}};
        return {{}, 0, {}, {}};
    }

  private:
    std::string list_;
    std::string status_;
};

}  // namespace keelbar::bench
