#pragma once
// Answers the network-configuration tool's commands ("--nc" "list", "--nc" "status" <id>,
// "--nc" "stop" <id>) from NetworkManager, in the tool's own text formats. Any other
// argument list, or a NetworkManager that cannot be asked, gives empty output.

#include <string>
#include <vector>

#include "NMClient.h"
#include "ToolRunner.h"

namespace keelbar {

class NMToolRunner : public ToolRunner {
  public:
    explicit NMToolRunner(NMClient& client);
    std::string run(const std::vector<std::string>& arguments) override;

  private:
    std::string list();
    std::string status(const std::string& serviceID);
    // Takes down the profile's active VPN connections; one that is not active is left alone.
    void stop(const std::string& serviceID);

    NMClient& client_;
};

}  // namespace keelbar
