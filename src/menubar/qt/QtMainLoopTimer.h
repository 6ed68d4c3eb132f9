#pragma once
// The manager's one-shot timer as a single-shot QTimer on the main thread; it fires also
// while a menu is open, since menus run in the main event loop.

#include <QTimer>

#include "model/MonitorContext.h"

namespace keelbar {

class QtMainLoopTimer : public MainLoopTimer {
  public:
    QtMainLoopTimer();
    void schedule(Seconds after, std::function<void()> action) override;
    void cancel() override;

  private:
    QTimer timer_;
    std::function<void()> action_;
};

}  // namespace keelbar
