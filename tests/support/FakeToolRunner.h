#pragma once
// A network tool that answers from a script: one list output, a status output per
// identifier, and a record of every call.

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "model/ToolRunner.h"

namespace keelbar::testing {

class FakeToolRunner : public ToolRunner {
  public:
    ToolRun run(const std::vector<std::string>& arguments) override;

    // Calls whose arguments start with `first` and `second` ("--nc", "stop", …).
    std::vector<std::vector<std::string>> callsOf(const std::string& verb) const;

    std::string listOutput;
    // When set, the list run ends with status 1 and this complaint.
    std::optional<std::string> listComplaint;
    std::map<std::string, std::string> statusOutput;
    // When set, every run fails with this reason.
    std::optional<std::string> failure;
    std::vector<std::vector<std::string>> calls;
};

// One `--nc list` line in the tool's own layout.
std::string listLine(const std::string& status, const std::string& id, const std::string& name);
// `--nc status` output of a connected configuration.
std::string connectedStatus(const std::string& address, long connectTime);

}  // namespace keelbar::testing
