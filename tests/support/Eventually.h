#pragma once
// Waits on a back end's own change notifications, never by sleeping, until a condition holds
// or five seconds passed; the bound only keeps a broken back end from hanging the test.

#include <chrono>
#include <future>
#include <mutex>

#include "model/VPNBackend.h"

namespace keelbar::testing {

template <typename Holds>
bool eventually(VPNBackend& backend, Holds&& holds) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!holds()) {
        const auto left = deadline - std::chrono::steady_clock::now();
        if (left <= std::chrono::steady_clock::duration::zero()) return false;
        backend.waitForChange(std::chrono::duration_cast<Seconds>(left));
    }
    return true;
}

// Listens to the back end's change handler from its construction on.
class FirstChange {
  public:
    explicit FirstChange(VPNBackend& backend) : heard_(told_.get_future()) {
        backend.setChangeHandler([this] { std::call_once(once_, [this] { told_.set_value(); }); });
    }

    // Whether the handler was called, waiting up to five seconds for it.
    bool heard() { return heard_.wait_for(std::chrono::seconds(5)) == std::future_status::ready; }

  private:
    std::promise<void> told_;
    std::future<void> heard_;
    std::once_flag once_;
};

}  // namespace keelbar::testing
