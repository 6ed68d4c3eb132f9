#pragma once
// The switch lock as an exclusive flock on a file of the user's. When the file cannot be
// opened, locking does nothing.

#include <filesystem>

#include "model/SwitchLock.h"

namespace keelbar {

class FlockSwitchLock : public SwitchLock {
  public:
    explicit FlockSwitchLock(std::filesystem::path file);
    ~FlockSwitchLock() override;
    FlockSwitchLock(const FlockSwitchLock&) = delete;
    FlockSwitchLock& operator=(const FlockSwitchLock&) = delete;

    void lock() override;
    void unlock() override;

  private:
    std::filesystem::path file_;
    int fd_ = -1;
};

}  // namespace keelbar
