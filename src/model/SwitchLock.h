#pragma once
// Serialises the switching decisions of every Keelbar process of the user, so that two of
// them never both find nothing up and each start a VPN.

#include <optional>
#include <string>

#include "model/Clock.h"

namespace keelbar {

class SwitchLock {
  public:
    virtual ~SwitchLock() = default;
    // Takes the lock, waiting at most `atMost` while another process holds it. Returns none
    // once this process holds it, else one line, in the user's language, saying why not: which
    // process holds it, or why the lock cannot be taken at all. It returns a failure before
    // `atMost` has passed only when the lock cannot be taken at all.
    virtual std::optional<std::string> lock(Seconds atMost) = 0;
    virtual void unlock() = 0;
};

}  // namespace keelbar
