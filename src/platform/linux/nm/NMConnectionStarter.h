#pragma once
// Starts a VPN profile through NetworkManager. Accepted means NetworkManager took the
// activation request; how it goes shows in later lists.

#include <string>

#include "ConnectionStarter.h"
#include "NMClient.h"

namespace keelbar {

class NMConnectionStarter : public ConnectionStarter {
  public:
    explicit NMConnectionStarter(NMClient& client);
    // Refuses identifiers that name no VPN profile; NetworkManager decides about the rest.
    bool start(const std::string& serviceID) override;

  private:
    NMClient& client_;
};

}  // namespace keelbar
