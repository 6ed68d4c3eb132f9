#pragma once
// Tells of changes to the host's network state (interfaces, IPv4 addresses and routes).

#include <functional>
#include <string>
#include <vector>

namespace keelbar {

class NetworkChangeSource {
  public:
    // What to watch, in the terms of the platform's dynamic store; hosts without one watch
    // the equivalent state of their own.
    struct Watch {
        std::string storeName;
        std::vector<std::string> keys;
        std::vector<std::string> patterns;
    };

    virtual ~NetworkChangeSource() = default;
    // Starts calling `changed` on the main thread at every change. Returns false when no
    // watch could be set up; nothing is delivered then.
    virtual bool watch(const Watch& what, std::function<void()> changed) = 0;
};

}  // namespace keelbar
