#pragma once
// The switch lock taken for the main thread by a thread of its own: the main thread asks and
// goes on, the thread waits for the lock (within a bound) and hands the outcome to the main
// loop.

#include <condition_variable>
#include <mutex>
#include <optional>
#include <thread>

#include "model/Clock.h"
#include "model/DebugLog.h"
#include "model/DeferredSwitchLock.h"
#include "model/EventLoop.h"
#include "model/SwitchLock.h"

namespace keelbar {

class ThreadedSwitchLock : public DeferredSwitchLock {
  public:
    // A request fails when `lock` is not had within `bound`, measured on `clock`'s uptime;
    // `log` hears of waits.
    ThreadedSwitchLock(SwitchLock& lock, EventLoop& loop, Clock& clock, Seconds bound,
                       DebugLog& log);
    // Stops waiting, lets go of a lock still held, and joins the thread.
    ~ThreadedSwitchLock() override;
    ThreadedSwitchLock(const ThreadedSwitchLock&) = delete;
    ThreadedSwitchLock& operator=(const ThreadedSwitchLock&) = delete;

    void request(Granted granted) override;
    void release() override;

  private:
    void run();
    // Waits for the lock in short steps, so that the thread hears it is to stop.
    std::optional<std::string> take();

    SwitchLock& lock_;
    EventLoop& loop_;
    Clock& clock_;
    Seconds bound_;
    DebugLog& log_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::optional<Granted> asked_;
    bool held_ = false;
    bool stopping_ = false;
    std::thread thread_;
};

}  // namespace keelbar
