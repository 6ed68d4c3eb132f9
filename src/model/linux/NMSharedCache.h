#pragma once
// The cache as the worker thread and the back end's callers share it: one lock around it,
// and every change wakes those waiting for news and calls the change handler.

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <type_traits>

#include "model/Clock.h"
#include "model/linux/NMCache.h"

namespace keelbar {

class NMSharedCache {
  public:
    explicit NMSharedCache(const Translator& translator) : cache_(translator) {}

    // Runs `look(const NMCache&)` under the lock and returns what it returns.
    template <typename Look>
    auto read(Look&& look) const {
        const std::lock_guard lock(mutex_);
        return look(static_cast<const NMCache&>(cache_));
    }

    // Runs `change(NMCache&)` under the lock and returns what it returns; when the cache
    // moved on, wakes the waiters and then, without the lock, calls the change handler.
    template <typename Change>
    auto change(Change&& change) {
        std::unique_lock lock(mutex_);
        const std::uint64_t before = cache_.version();
        if constexpr (std::is_void_v<decltype(change(cache_))>) {
            change(cache_);
            announceIfMoved(lock, before);
        } else {
            auto result = change(cache_);
            announceIfMoved(lock, before);
            return result;
        }
    }

    // The reading, which counts as having seen every change so far.
    VPNReading reading();
    // Returns once the cache changed since the caller last took the reading or last
    // returned from here, or after `atMost`.
    void waitForChange(Seconds atMost);
    // Returns once the cache has settled (see NMCache::settled) or after `atMost`.
    void waitUntilSettled(Seconds atMost);
    void setChangeHandler(std::function<void()> changed);

  private:
    void announceIfMoved(std::unique_lock<std::mutex>& lock, std::uint64_t before);

    mutable std::mutex mutex_;
    std::condition_variable moved_;
    NMCache cache_;
    std::uint64_t seen_ = 0;

    std::mutex handlerMutex_;
    std::function<void()> handler_;
};

}  // namespace keelbar
