#pragma once
// Work for the main thread through queued single-shot timers. Work still queued when the
// queue is destroyed is dropped.

#include <QObject>

#include "menubar/core/DesktopServices.h"

namespace keelbar {

class QtMainQueue : public MainQueue {
  public:
    void async(std::function<void()> work) override;
    void after(Seconds delay, std::function<void()> work) override;

  private:
    QObject context_;
};

}  // namespace keelbar
