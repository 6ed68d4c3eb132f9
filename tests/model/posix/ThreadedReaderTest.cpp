// The back end shared by the tray's main thread and its reading thread: background reads run
// on that thread and come back on the main loop, requests made while one waits are answered
// by one read, and no two calls ever reach the back end at once.

#include "model/posix/ThreadedReader.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <future>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/FakeThreadedEventLoop.h"

namespace keelbar {
namespace {

// A back end whose reads wait until the test opens the gate; it records the threads that
// read it and whether two calls were ever inside it at once.
class GatedBackend : public VPNBackend {
  public:
    void readInto(VPNReading& reading) override {
        std::unique_lock guard(mutex_);
        enter(guard);
        readers.push_back(std::this_thread::get_id());
        changed_.wait(guard, [&] { return open; });
        reading.configurations.assign(1, VPNConfiguration{});
        leave();
    }
    SwitchOutcome start(const std::string&) override {
        std::unique_lock guard(mutex_);
        enter(guard);
        ++starts;
        leave();
        return SwitchOutcome::acceptedOutcome();
    }
    SwitchOutcome stop(const std::string&) override { return SwitchOutcome::acceptedOutcome(); }
    void waitForChange(Seconds) override {}
    void setChangeHandler(std::function<void()>) override {}

    void openGate() {
        {
            const std::lock_guard guard(mutex_);
            open = true;
        }
        changed_.notify_all();
    }
    // Waits until `count` reads have begun.
    bool waitForReads(std::size_t count) {
        std::unique_lock guard(mutex_);
        return changed_.wait_for(guard, std::chrono::seconds(10),
                                 [&] { return readers.size() >= count; });
    }
    std::size_t reads() {
        const std::lock_guard guard(mutex_);
        return readers.size();
    }

    std::vector<std::thread::id> readers;
    int starts = 0;
    bool open = false;
    bool overlapped = false;

  private:
    void enter(std::unique_lock<std::mutex>&) {
        overlapped = overlapped || inside_ > 0;
        ++inside_;
        changed_.notify_all();
    }
    void leave() { --inside_; }

    std::mutex mutex_;
    std::condition_variable changed_;
    int inside_ = 0;
};

TEST(ThreadedReader, ReadsOnItsOwnThreadAndAnswersTheRequestsThatWaitedWithOneRead) {
    GatedBackend backend;
    testing::FakeThreadedEventLoop loop;
    ThreadedReader reader(backend, loop);
    std::vector<std::size_t> answered;
    const auto asking = [&](std::size_t n) {
        return [&answered, n](VPNReading reading) {
            if (reading.configurations.size() == 1) answered.push_back(n);
        };
    };
    reader.read(asking(1));
    ASSERT_TRUE(backend.waitForReads(1));
    reader.read(asking(2));
    reader.read(asking(3));
    backend.openGate();
    ASSERT_TRUE(loop.waitUntilPosted(3));
    loop.runAll();
    EXPECT_EQ(answered, (std::vector<std::size_t>{1, 2, 3}));
    EXPECT_EQ(backend.reads(), 2u);
    for (const auto id : backend.readers) EXPECT_NE(id, std::this_thread::get_id());
}

TEST(ThreadedReader, ASwitchWaitsForTheReadUnderWay) {
    GatedBackend backend;
    testing::FakeThreadedEventLoop loop;
    ThreadedReader reader(backend, loop);
    reader.read([](VPNReading) {});
    ASSERT_TRUE(backend.waitForReads(1));
    auto started = std::async(std::launch::async, [&] { return reader.start("id"); });
    // The check is one way only: a reader that let the switch in would be seen at once.
    EXPECT_EQ(started.wait_for(std::chrono::milliseconds(100)), std::future_status::timeout);
    backend.openGate();
    EXPECT_TRUE(started.get().accepted());
    EXPECT_EQ(backend.starts, 1);
    EXPECT_FALSE(backend.overlapped);
}

}  // namespace
}  // namespace keelbar
