/*
 * Guards one cache with a mutex and wakes waiting threads when its version moves.
 */
#include "model/linux/NMSharedCache.h"

#include <utility>

namespace keelbar {

VPNReading NMSharedCache::reading() {
    const std::lock_guard lock(mutex_);
    seen_ = cache_.version();
    return cache_.reading();
}

void NMSharedCache::waitForChange(Seconds atMost) {
    std::unique_lock lock(mutex_);
    // `seen_` dates from the last reading or wait, so a change made since then ends the wait at
    // once.
    moved_.wait_for(lock, atMost, [&] { return cache_.version() != seen_; });
    seen_ = cache_.version();
}

void NMSharedCache::waitUntilSettled(Seconds atMost) {
    std::unique_lock lock(mutex_);
    moved_.wait_for(lock, atMost, [&] { return cache_.settled(); });
}

void NMSharedCache::setChangeHandler(std::function<void()> changed) {
    const std::lock_guard lock(handlerMutex_);
    handler_ = std::move(changed);
}

void NMSharedCache::announceIfMoved(std::unique_lock<std::mutex>& lock, std::uint64_t before) {
    if (cache_.version() == before) return;
    // Released before the handler runs, as is `handlerMutex_`, so the handler can call reading()
    // without deadlock.
    lock.unlock();
    moved_.notify_all();
    std::function<void()> handler;
    {
        const std::lock_guard handlerLock(handlerMutex_);
        handler = handler_;
    }
    if (handler) handler();
}

}  // namespace keelbar
