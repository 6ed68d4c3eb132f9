/*
 * Runs all work on the thread of context_; the timer map decides whether delayed work is still
 * wanted, as cancelling erases the entry.
 */
#include "model/qt/QtEventLoop.h"

#include <algorithm>
#include <cmath>

namespace keelbar {

void QtEventLoop::post(std::function<void()> work) {
    QMetaObject::invokeMethod(&context_, std::move(work), Qt::QueuedConnection);
}

EventLoop::TimerID QtEventLoop::after(Seconds delay, std::function<void()> work) {
    const TimerID id = next_++;
    auto timer = std::make_unique<QTimer>();
    timer->setSingleShot(true);
    timer->setTimerType(Qt::PreciseTimer);
    QObject::connect(timer.get(), &QTimer::timeout, &context_, [this, id, work = std::move(work)] {
        // The timer goes before the work runs: the work may schedule or cancel others.
        auto done = timers_.extract(id);
        if (done.empty()) return;
        // The timer is still emitting timeout here, so its deletion waits for the event loop.
        done.mapped().release()->deleteLater();
        work();
    });
    // Rounded to whole milliseconds: 0.0126 s gives 13, a negative delay 0.
    timer->start(static_cast<int>(std::lround(std::max(0.0, delay.count()) * 1000)));
    timers_.emplace(id, std::move(timer));
    return id;
}

void QtEventLoop::cancel(TimerID timer) {
    timers_.erase(timer);
}

}  // namespace keelbar
