#pragma once
// Serialises the switching decisions of every Keelbar process of the user, so that two of
// them never both find nothing up and each start a VPN.

namespace keelbar {

class SwitchLock {
  public:
    virtual ~SwitchLock() = default;
    // Blocks until this process holds the lock.
    virtual void lock() = 0;
    virtual void unlock() = 0;
};

}  // namespace keelbar
