#pragma once
// The main loop driven by hand, posted to from other threads as the real one is: work waits
// until the test runs it, and the test can wait for another thread's post without sleeping.

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <mutex>
#include <utility>
#include <vector>

#include "model/EventLoop.h"

namespace keelbar::testing {

class FakeThreadedEventLoop : public EventLoop {
  public:
    void post(std::function<void()> work) override {
        {
            const std::lock_guard lock(mutex_);
            queued_.push_back({0, std::move(work)});
            ++posted_;
        }
        changed_.notify_all();
    }
    TimerID after(Seconds, std::function<void()> work) override {
        const std::lock_guard lock(mutex_);
        queued_.push_back({++lastTimer_, std::move(work)});
        return lastTimer_;
    }
    void cancel(TimerID timer) override {
        const std::lock_guard lock(mutex_);
        std::erase_if(queued_, [timer](const Queued& item) { return item.timer == timer; });
    }

    // Runs all work waiting now, on the calling thread; what that work queues waits for the
    // next call. How many pieces ran.
    std::size_t runAll() {
        std::vector<Queued> now;
        {
            const std::lock_guard lock(mutex_);
            now.swap(queued_);
        }
        for (auto& item : now) item.work();
        return now.size();
    }
    // Waits until `count` pieces of work were posted since the loop was made, or `limit`
    // passed; whether they were.
    bool waitUntilPosted(std::size_t count,
                         std::chrono::milliseconds limit = std::chrono::seconds(10)) {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, limit, [&] { return posted_ >= count; });
    }
    std::size_t posted() const {
        const std::lock_guard lock(mutex_);
        return posted_;
    }

  private:
    struct Queued {
        // Zero for posted work.
        TimerID timer;
        std::function<void()> work;
    };

    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<Queued> queued_;
    std::size_t posted_ = 0;
    TimerID lastTimer_ = 0;
};

}  // namespace keelbar::testing
