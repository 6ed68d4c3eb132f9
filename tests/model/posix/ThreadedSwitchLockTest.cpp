// The tray's switch lock, taken on a thread of its own: the main thread asks and goes on; the
// outcome reaches the main loop once the lock is held, once the bound ran out while another
// holds it, or at once when it cannot be taken at all. Time passes only as the scripted lock
// waits.

#include "model/posix/ThreadedSwitchLock.h"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/FakeDebugLog.h"
#include "tests/support/FakePlatform.h"
#include "tests/support/FakeThreadedEventLoop.h"

namespace keelbar {
namespace {

const std::string heldBy = "another process holds the switch lock: PID 7 (keelbar)";

// Held by another process for the first `busy` tries, each of which waits its whole time
// on the clock; or never to be had, failing at once.
class ScriptedLock : public SwitchLock {
  public:
    explicit ScriptedLock(testing::FakeClock& clock) : clock_(clock) {}
    std::optional<std::string> lock(Seconds atMost) override {
        ++tries;
        if (broken)
            return "the switch lock /run/user/1000/keelbar/switch.lock is not a regular file";
        if (busy > 0) {
            --busy;
            clock_.uptimeSeconds += atMost.count();
            return heldBy;
        }
        held = true;
        return std::nullopt;
    }
    void unlock() override {
        held = false;
        ++unlocks;
    }

    std::atomic<int> busy{0};
    std::atomic<bool> broken{false};
    std::atomic<bool> held{false};
    std::atomic<int> tries{0};
    std::atomic<int> unlocks{0};

  private:
    testing::FakeClock& clock_;
};

class ThreadedSwitchLockTest : public ::testing::Test {
  protected:
    // Asks for the lock and returns what the main loop is told.
    std::optional<std::string> ask(ThreadedSwitchLock& lock) {
        std::optional<std::optional<std::string>> told;
        const std::size_t before = loop.posted();
        lock.request([&](const std::optional<std::string>& failure) { told = failure; });
        EXPECT_TRUE(loop.waitUntilPosted(before + 1));
        EXPECT_FALSE(told) << "told before the main loop ran";
        loop.runAll();
        EXPECT_TRUE(told);
        return told.value_or("never told");
    }

    testing::FakeClock clock;
    ScriptedLock file{clock};
    testing::FakeThreadedEventLoop loop;
    testing::FakeDebugLog log;
};

TEST_F(ThreadedSwitchLockTest, TheLockIsHadOnceTheHolderLetsGoAndLetGoWhenReleased) {
    ThreadedSwitchLock lock(file, loop, clock, Seconds(60), log);
    file.busy = 5;
    EXPECT_EQ(ask(lock), std::nullopt);
    EXPECT_TRUE(file.held);
    EXPECT_EQ(file.tries, 6);
    EXPECT_TRUE(log.told("waiting for the switch lock: " + heldBy));
    lock.release();
    EXPECT_FALSE(file.held);
    // And again.
    EXPECT_EQ(ask(lock), std::nullopt);
    lock.release();
    EXPECT_EQ(file.unlocks, 2);
}

TEST_F(ThreadedSwitchLockTest, AHolderThatKeepsItPastTheBoundIsNamed) {
    ThreadedSwitchLock lock(file, loop, clock, Seconds(2), log);
    file.busy = 1'000;
    EXPECT_EQ(ask(lock), heldBy);
    EXPECT_FALSE(file.held);
    EXPECT_EQ(file.tries, 20);  // 2 s in steps of 0.1 s
}

TEST_F(ThreadedSwitchLockTest, ALockThatCannotBeTakenFailsAtOnce) {
    ThreadedSwitchLock lock(file, loop, clock, Seconds(60), log);
    file.broken = true;
    EXPECT_EQ(ask(lock),
              "the switch lock /run/user/1000/keelbar/switch.lock is not a regular file");
    EXPECT_EQ(file.tries, 1);
    // A failed request leaves nothing to release, and the next is taken up.
    file.broken = false;
    EXPECT_EQ(ask(lock), std::nullopt);
}

TEST_F(ThreadedSwitchLockTest, GoingAwayWhileWaitingStopsTheWaitAndLetsAHeldLockGo) {
    {
        ThreadedSwitchLock lock(file, loop, clock, Seconds(1e9), log);
        file.busy = 1'000'000'000;
        lock.request([](const std::optional<std::string>&) {});
    }
    EXPECT_FALSE(file.held);
    {
        ThreadedSwitchLock lock(file, loop, clock, Seconds(60), log);
        file.busy = 0;
        EXPECT_EQ(ask(lock), std::nullopt);
    }
    EXPECT_FALSE(file.held);
}

}  // namespace
}  // namespace keelbar
