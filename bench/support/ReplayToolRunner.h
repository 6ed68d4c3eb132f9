#pragma once
// A tool runner that answers with recorded output, so that only the program's own work on that
// output is measured: the list for `--nc list`, a status for `--nc status`, nothing otherwise.
// A buffer handed in is copied into, as a pipe's output is read into it.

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
        return {recorded(arguments), 0, {}, {}};
    }
    ToolRun runReusing(const std::vector<std::string>& arguments, std::string buffer) override {
        buffer.assign(recorded(arguments));
        return {std::move(buffer), 0, {}, {}};
    }

  private:
    const std::string& recorded(const std::vector<std::string>& arguments) const {
        const std::string command = arguments.size() > 1 ? arguments[1] : std::string();
        if (command == "list") return list_;
        if (command == "status") return status_;
        return none_;
    }

    std::string list_;
    std::string status_;
    std::string none_;
};

}  // namespace keelbar::bench
