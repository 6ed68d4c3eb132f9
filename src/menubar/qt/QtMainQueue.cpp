/*
 * Wraps work in single-shot timers tied to context_, so it runs from the event loop, not inside
 * the call.
 */
#include "menubar/qt/QtMainQueue.h"

#include <QTimer>
#include <cmath>

namespace keelbar {

void QtMainQueue::async(std::function<void()> work) {
    QTimer::singleShot(0, &context_, std::move(work));
}

void QtMainQueue::after(Seconds delay, std::function<void()> work) {
    // Negative delays become 0; 1.2346 s rounds to 1235 ms.
    const auto milliseconds = static_cast<int>(std::lround(std::max(0.0, delay.count()) * 1000));
    QTimer::singleShot(milliseconds, Qt::PreciseTimer, &context_, std::move(work));
}

}  // namespace keelbar
