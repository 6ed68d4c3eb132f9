#pragma once
// Asks the system to start the connection with the given service identifier. Returns at
// once: true when the start was accepted, false when it was refused.

#include <string>

namespace keelbar {

class ConnectionStarter {
  public:
    virtual ~ConnectionStarter() = default;
    virtual bool start(const std::string& serviceID) = 0;
};

}  // namespace keelbar
