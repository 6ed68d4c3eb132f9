// A burst of network notifications against the manager and the real Qt event loop's timers: they
// are coalesced into one refresh 0.3 s after the first of them, which the later ones never put
// off.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <vector>

#include "model/VPNManager.h"
#include "model/qt/QtEventLoop.h"
#include "tests/support/FakePlatform.h"

namespace keelbar {
namespace {

// The Qt event loop, recording what it is asked to delay and how often delayed work really ran.
class RecordingLoop : public EventLoop {
  public:
    void post(std::function<void()> work) override { loop_.post(std::move(work)); }
    TimerID after(Seconds delay, std::function<void()> work) override {
        intervals.push_back(delay.count());
        return loop_.after(delay, [this, work = std::move(work)] {
            ++fired;
            work();
        });
    }
    void cancel(TimerID timer) override { loop_.cancel(timer); }

    std::vector<double> intervals;
    int fired = 0;

  private:
    QtEventLoop loop_;
};

TEST(NetworkChangeBurst, TenThousandNotificationsGiveOneRefreshSoonAfterTheFirst) {
    testing::FakePlatform platform;
    platform.tool.listOutput =
        testing::listLine("Connected", "6A4E2C1B-1D2F-4A5B-9C8D-7E6F5A4B3C2D", "Office");
    RecordingLoop timer;
    VPNManager manager(platform.services(),
                       {timer, platform.changes, platform.trayLock, platform.log, platform.reader});
    int redraws = 0;
    manager.onChange = [&] { ++redraws; };
    manager.startMonitoring();
    ASSERT_EQ(platform.tool.callsOf("list").size(), 1u);
    ASSERT_EQ(timer.intervals.size(), 1u);

    constexpr int burst = 10'000;
    QElapsedTimer sinceFirst;
    sinceFirst.start();
    for (int i = 0; i < burst; ++i) platform.changes.notify();

    // The first notification brought the refresh forward; the others left it; none ran yet.
    ASSERT_EQ(timer.intervals.size(), 2u);
    EXPECT_EQ(timer.intervals.back(), 0.3);
    QCoreApplication::processEvents();
    EXPECT_EQ(timer.fired, 0);
    EXPECT_EQ(platform.tool.callsOf("list").size(), 1u);

    // Runs the event loop until the refresh came; the bound only keeps a fault from hanging.
    const QDeadlineTimer bound(30'000);
    while (timer.fired == 0 && !bound.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 100);
    }
    const qint64 waited = sinceFirst.elapsed();
    EXPECT_EQ(timer.fired, 1);
    EXPECT_GE(waited, 300);
    EXPECT_EQ(platform.tool.callsOf("list").size(), 2u);
    EXPECT_EQ(redraws, 2);
    // The refresh scheduled the next poll, as after any refresh with nothing happening.
    EXPECT_EQ(timer.intervals.size(), 3u);
    EXPECT_EQ(timer.intervals.back(), 5.0);
}

}  // namespace
}  // namespace keelbar
