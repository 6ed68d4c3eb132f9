#pragma once
// What the back end's callers hand to the worker thread: switches to make, and the request to
// stop. Posting wakes the worker through an eventfd that it polls beside the bus.

#include <mutex>
#include <string>
#include <vector>

namespace keelbar {

struct NMSwitchRequest {
    enum class Kind { start, stop };
    Kind kind;
    std::string uuid;

    bool operator==(const NMSwitchRequest&) const = default;
};

class NMWorkerInbox {
  public:
    NMWorkerInbox();
    ~NMWorkerInbox();
    NMWorkerInbox(const NMWorkerInbox&) = delete;
    NMWorkerInbox& operator=(const NMWorkerInbox&) = delete;

    void post(NMSwitchRequest request);
    void requestStop();

    // The eventfd that becomes readable when something was posted; -1 when none could be
    // made, and then the worker looks in at its own pace.
    int fd() const { return fd_; }
    // Takes every request posted so far and clears the eventfd.
    std::vector<NMSwitchRequest> take();
    bool stopping() const;

  private:
    void wake();

    int fd_ = -1;
    mutable std::mutex mutex_;
    std::vector<NMSwitchRequest> requests_;
    bool stopping_ = false;
};

}  // namespace keelbar
