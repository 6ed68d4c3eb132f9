#pragma once
// The main event loop as Qt runs it: posted work is queued to the thread this object was made
// on, delayed work runs from precise single-shot timers.

#include <QObject>
#include <QTimer>
#include <memory>
#include <unordered_map>

#include "model/EventLoop.h"

namespace keelbar {

class QtEventLoop final : public EventLoop {
  public:
    // Make it on the main thread, once the application object exists.
    QtEventLoop() = default;

    void post(std::function<void()> work) override;
    TimerID after(Seconds delay, std::function<void()> work) override;
    void cancel(TimerID timer) override;

  private:
    // Posted work and timers belong to this object: none runs after it is gone.
    QObject context_;
    std::unordered_map<TimerID, std::unique_ptr<QTimer>> timers_;
    TimerID next_ = 1;
};

}  // namespace keelbar
