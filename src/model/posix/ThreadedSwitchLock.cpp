#include "model/posix/ThreadedSwitchLock.h"

#include <chrono>
#include <utility>

namespace keelbar {

namespace {

// How long one wait for the lock may keep the thread from hearing that it is to stop.
constexpr Seconds step{0.1};

}  // namespace

ThreadedSwitchLock::ThreadedSwitchLock(SwitchLock& lock, EventLoop& loop, Seconds bound)
    : lock_(lock), loop_(loop), bound_(bound), thread_([this] { run(); }) {}

ThreadedSwitchLock::~ThreadedSwitchLock() {
    {
        const std::lock_guard guard(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    thread_.join();
    if (held_) lock_.unlock();
}

void ThreadedSwitchLock::request(Granted granted) {
    {
        const std::lock_guard guard(mutex_);
        asked_ = std::move(granted);
    }
    wake_.notify_all();
}

void ThreadedSwitchLock::release() {
    const std::lock_guard guard(mutex_);
    if (!held_) return;
    held_ = false;
    lock_.unlock();
    wake_.notify_all();
}

void ThreadedSwitchLock::run() {
    std::unique_lock guard(mutex_);
    for (;;) {
        // The next request waits until the lock granted before was let go.
        wake_.wait(guard, [&] { return stopping_ || (asked_ && !held_); });
        if (stopping_) return;
        Granted granted = std::move(*asked_);
        asked_.reset();
        guard.unlock();
        std::optional<std::string> failure = take();
        guard.lock();
        if (stopping_) {
            if (!failure) lock_.unlock();
            return;
        }
        held_ = !failure;
        loop_.post(
            [granted = std::move(granted), failure = std::move(failure)] { granted(failure); });
    }
}

std::optional<std::string> ThreadedSwitchLock::take() {
    using Steady = std::chrono::steady_clock;
    const auto deadline = Steady::now() + std::chrono::duration_cast<Steady::duration>(bound_);
    for (;;) {
        const auto started = Steady::now();
        const Seconds left = std::max(Seconds(0), Seconds(deadline - started));
        const Seconds wait = std::min(step, left);
        std::optional<std::string> failure = lock_.lock(wait);
        if (!failure) return failure;
        // An early failure is one that waiting will not mend.
        if (Seconds(Steady::now() - started) < wait / 2 || Steady::now() >= deadline) {
            return failure;
        }
        const std::lock_guard guard(mutex_);
        if (stopping_) return failure;
    }
}

}  // namespace keelbar
