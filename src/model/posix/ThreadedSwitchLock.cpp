/*
 * Passes one request at a time from the caller to a thread that tries for the lock in steps and
 * posts the outcome to the loop. The mutex guards the waiting request and the held and stopping
 * flags, and is free while the lock is waited for. After a grant, the next request is taken up
 * only once release() has been called.
 */
#include "model/posix/ThreadedSwitchLock.h"

#include <algorithm>
#include <utility>

namespace keelbar {

namespace {

// How long one wait for the lock may keep the thread from hearing that it is to stop.
constexpr Seconds step{0.1};

}  // namespace

ThreadedSwitchLock::ThreadedSwitchLock(SwitchLock& lock, EventLoop& loop, Clock& clock,
                                       Seconds bound, DebugLog& log)
    : lock_(lock), loop_(loop), clock_(clock), bound_(bound), log_(log), thread_([this] {
          run();
      }) {}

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
        // Replaces a request the thread has not taken yet, whose callback then never runs.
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
            // Nobody will hear of this grant, and held_ is still false, so the destructor would
            // not unlock it.
            if (!failure) lock_.unlock();
            return;
        }
        // Set before the callback is posted, so that a release() from within it finds the lock
        // held.
        held_ = !failure;
        loop_.post(
            [granted = std::move(granted), failure = std::move(failure)] { granted(failure); });
    }
}

std::optional<std::string> ThreadedSwitchLock::take() {
    const double deadline = clock_.uptime() + bound_.count();
    bool told = false;
    for (;;) {
        const double started = clock_.uptime();
        // The last wait is cut to what is left: a bound of 0.25 s gives waits of about 0.1, 0.1
        // and 0.05 s.
        const Seconds wait = std::min(step, Seconds(std::max(0.0, deadline - started)));
        std::optional<std::string> failure = lock_.lock(wait);
        if (!failure) return failure;
        // A failure before the wait was out is one that waiting will not mend.
        const double now = clock_.uptime();
        // With a wait of 0.1 s, a failure after 0.02 s ends the request, while one after 0.1 s is
        // tried again until the deadline.
        if (Seconds(now - started) < wait / 2 || now >= deadline) {
            log_.note(DebugTopic::lock,
                      [&] { return "the switch lock could not be had: " + *failure; });
            return failure;
        }
        if (!told) {
            told = true;
            log_.note(DebugTopic::lock, [&] { return "waiting for the switch lock: " + *failure; });
        }
        const std::lock_guard guard(mutex_);
        if (stopping_) return failure;
    }
}

}  // namespace keelbar
