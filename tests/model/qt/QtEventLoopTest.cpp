// The Qt event loop seam: posted work runs at a later turn on the main thread, whichever
// thread posted it; delayed work runs once unless cancelled; nothing runs after the loop is
// gone. Time is not measured: the tests only need the order in which the loop delivers.

#include "model/qt/QtEventLoop.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <optional>
#include <thread>
#include <vector>

namespace keelbar {
namespace {

// Delivers events until `done` holds; the bound only keeps a fault from hanging the test.
template <typename Condition>
void runUntil(Condition done) {
    const QDeadlineTimer bound(10'000);
    while (!done() && !bound.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    }
}

TEST(QtEventLoop, PostedWorkRunsLaterOnTheMainThreadFromAnyThread) {
    QtEventLoop loop;
    std::vector<std::thread::id> ranOn;
    loop.post([&] { ranOn.push_back(std::this_thread::get_id()); });
    std::thread([&] { loop.post([&] { ranOn.push_back(std::this_thread::get_id()); }); }).join();
    EXPECT_TRUE(ranOn.empty());
    runUntil([&] { return ranOn.size() == 2; });
    EXPECT_EQ(ranOn, (std::vector{std::this_thread::get_id(), std::this_thread::get_id()}));
}

TEST(QtEventLoop, DelayedWorkRunsOnceAndCancelledWorkNever) {
    QtEventLoop loop;
    std::vector<int> ran;
    const auto cancelled = loop.after(Seconds(0), [&] { ran.push_back(1); });
    loop.after(Seconds(0), [&] { ran.push_back(2); });
    loop.cancel(cancelled);
    runUntil([&] { return !ran.empty(); });
    QCoreApplication::processEvents();
    EXPECT_EQ(ran, std::vector{2});
}

TEST(QtEventLoop, WorkMayCancelAndScheduleFromInsideDelayedWork) {
    QtEventLoop loop;
    std::vector<int> ran;
    std::optional<EventLoop::TimerID> second;
    const auto first = loop.after(Seconds(0), [&] {
        ran.push_back(1);
        if (second) loop.cancel(*second);
        loop.after(Seconds(0), [&] { ran.push_back(3); });
    });
    second = loop.after(Seconds(0.05), [&] { ran.push_back(2); });
    runUntil([&] { return ran.size() == 2; });
    // Cancelling work that already ran is ignored.
    loop.cancel(first);
    EXPECT_EQ(ran, (std::vector{1, 3}));
}

TEST(QtEventLoop, NothingRunsOnceTheLoopIsGone) {
    bool ran = false;
    {
        QtEventLoop loop;
        loop.post([&] { ran = true; });
        loop.after(Seconds(0), [&] { ran = true; });
    }
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    EXPECT_FALSE(ran);
}

}  // namespace
}  // namespace keelbar

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
