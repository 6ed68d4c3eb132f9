#pragma once
// The switch lock as the main thread of the tray takes it: it asks, and hears on the main
// loop once the lock is held or could not be taken. The wait happens elsewhere, so the tray
// answers its host while another process holds the lock.

#include <functional>
#include <optional>
#include <string>

namespace keelbar {

class DeferredSwitchLock {
  public:
    // None once this process holds the lock, else why it could not be taken.
    using Granted = std::function<void(const std::optional<std::string>& failure)>;

    virtual ~DeferredSwitchLock() = default;
    // Asks for the lock; `granted` runs later on the main loop. One request at a time: the
    // next waits until this one was granted and released.
    virtual void request(Granted granted) = 0;
    // Lets go of a lock that was granted. Main thread.
    virtual void release() = 0;
};

}  // namespace keelbar
