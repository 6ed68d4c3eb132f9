#include "menubar/qt/QtMainLoopTimer.h"

#include <cmath>

namespace keelbar {

QtMainLoopTimer::QtMainLoopTimer() {
    timer_.setSingleShot(true);
    timer_.setTimerType(Qt::PreciseTimer);
    QObject::connect(&timer_, &QTimer::timeout, [this] {
        // The action may schedule the next one, which replaces this one.
        auto action = std::move(action_);
        action_ = nullptr;
        if (action) action();
    });
}

void QtMainLoopTimer::schedule(Seconds after, std::function<void()> action) {
    action_ = std::move(action);
    timer_.start(static_cast<int>(std::lround(std::max(0.0, after.count()) * 1000)));
}

void QtMainLoopTimer::cancel() {
    timer_.stop();
    action_ = nullptr;
}

}  // namespace keelbar
