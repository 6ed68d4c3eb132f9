#pragma once
// Fakes of every seam of the connection model, bundled so a test hands out the contexts in
// one line and drives time, the event loop and network changes by hand.

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "model/BackgroundReader.h"
#include "model/DeferredSwitchLock.h"
#include "model/MonitorContext.h"
#include "model/ServiceContext.h"
#include "model/SwitchLock.h"
#include "model/ToolBackend.h"
#include "model/VPNService.h"
#include "tests/support/FakeDebugLog.h"
#include "tests/support/FakeToolRunner.h"
#include "tests/support/FakeTranslator.h"

namespace keelbar::testing {

class FakeConnectionStarter : public ConnectionStarter {
  public:
    bool start(const std::string& serviceID) override {
        started.push_back(serviceID);
        return accepts;
    }
    bool accepts = true;
    std::vector<std::string> started;
};

// The wall clock stands still until a test advances it; sleeping advances it.
class FakeClock : public Clock {
  public:
    TimePoint now() override { return current; }
    double uptime() override { return uptimeSeconds; }
    void sleep(Seconds duration) override {
        slept.push_back(duration.count());
        current += duration;
        if (onSleep) onSleep();
    }
    void advance(double seconds) { current += Seconds(seconds); }

    TimePoint current{Seconds(1'800'000'000.0)};
    double uptimeSeconds = 1000.0;
    std::vector<double> slept;
    std::function<void()> onSleep;
};

// The main loop driven by hand: posted and delayed work wait until a test runs them.
class FakeEventLoop : public EventLoop {
  public:
    struct Work {
        // Zero for posted work.
        TimerID timer;
        double delay;
        std::function<void()> work;
    };

    void post(std::function<void()> work) override { queued.push_back({0, 0, std::move(work)}); }
    TimerID after(Seconds delay, std::function<void()> work) override {
        scheduled.push_back(delay.count());
        queued.push_back({++lastTimer_, delay.count(), std::move(work)});
        return lastTimer_;
    }
    void cancel(TimerID timer) override {
        std::erase_if(queued, [timer](const Work& item) { return item.timer == timer; });
    }

    // Runs the delayed work waiting now, as the loop would once it is due.
    void fire() {
        run([](const Work& item) { return item.timer != 0; });
    }
    // Runs the posted work waiting now, as the loop's next turn would.
    void runPosted() {
        run([](const Work& item) { return item.timer == 0; });
    }
    // Runs all work waiting now; what that work queues waits for the next call.
    void runAll() {
        run([](const Work&) { return true; });
    }
    bool pending() const {
        return std::any_of(queued.begin(), queued.end(),
                           [](const Work& item) { return item.timer != 0; });
    }
    // How many waiting pieces of work are due `delay` from when they were queued.
    std::size_t waiting(double delay) const {
        return static_cast<std::size_t>(
            std::count_if(queued.begin(), queued.end(),
                          [delay](const Work& item) { return item.delay == delay; }));
    }
    std::optional<double> lastInterval() const {
        return scheduled.empty() ? std::nullopt : std::optional(scheduled.back());
    }

    // Every delay asked for, in order.
    std::vector<double> scheduled;
    std::vector<Work> queued;

  private:
    template <typename Predicate>
    void run(Predicate due) {
        std::vector<Work> now;
        std::vector<Work> later;
        for (auto& item : queued) (due(item) ? now : later).push_back(std::move(item));
        queued = std::move(later);
        for (auto& item : now) item.work();
    }

    TimerID lastTimer_ = 0;
};

class FakeNetworkChangeSource : public NetworkChangeSource {
  public:
    bool watch(std::function<void()> changed) override {
        callback = std::move(changed);
        return available;
    }
    void notify() {
        if (callback) callback();
    }
    bool available = true;
    std::function<void()> callback;
};

// Counts how often it is taken and whether it is held; `heldBy` makes it refuse as if
// another process held it.
class FakeSwitchLock : public SwitchLock {
  public:
    std::optional<std::string> lock(Seconds atMost) override {
        waits.push_back(atMost.count());
        if (heldBy) return heldBy;
        held = true;
        ++taken;
        return std::nullopt;
    }
    void unlock() override { held = false; }
    bool held = false;
    int taken = 0;
    std::optional<std::string> heldBy;
    std::vector<double> waits;
};

// The tray's switch lock, granted or refused when a test says so.
class FakeDeferredSwitchLock : public DeferredSwitchLock {
  public:
    void request(Granted granted) override {
        ++requests;
        waiting.push_back(std::move(granted));
    }
    void release() override {
        held = false;
        ++released;
    }
    // Hands the oldest request the lock; false when none waits.
    bool grant() { return answer(std::nullopt); }
    bool refuse(std::string why) { return answer(std::move(why)); }

    std::vector<Granted> waiting;
    bool held = false;
    int requests = 0;
    int released = 0;

  private:
    bool answer(std::optional<std::string> failure) {
        if (waiting.empty()) return false;
        Granted granted = std::move(waiting.front());
        waiting.erase(waiting.begin());
        held = !failure;
        granted(failure);
        return true;
    }
};

// Reads in the background when a test says so: each waiting request is answered by one read of
// the back end it was given, made on the calling thread.
class FakeBackgroundReader : public BackgroundReader {
  public:
    explicit FakeBackgroundReader(VPNBackend& backend) : backend_(backend) {}
    void read(std::function<void(VPNReading)> done) override {
        ++requests;
        waiting.push_back(std::move(done));
    }
    // Reads once for every request waiting now and hands the reading over; false when none
    // waited.
    bool finish() {
        if (waiting.empty()) return false;
        VPNReading reading;
        backend_.readInto(reading);
        for (auto& done : std::exchange(waiting, {})) done(reading);
        return true;
    }

    std::vector<std::function<void(VPNReading)>> waiting;
    int requests = 0;

  private:
    VPNBackend& backend_;
};

// The tool back end over a scripted tool: what most model tests drive.
struct FakePlatform {
    FakeToolRunner tool;
    FakeConnectionStarter starter;
    FakeClock clock;
    FakeEventLoop loop;
    FakeNetworkChangeSource changes;
    FakeSwitchLock switchLock;
    FakeDeferredSwitchLock trayLock;
    FakeDebugLog log;
    // English unless a test fills its catalogue.
    FakeTranslator translator;
    ToolBackend backend{tool, starter, clock, translator};
    FakeBackgroundReader reader{backend};

    ServiceContext services() { return {backend, clock}; }
    MonitorContext monitor() { return {loop, changes, trayLock, log, reader}; }

    // `count` disconnected services with the identifiers "0" onwards, named "VPN 1" onwards.
    std::vector<std::shared_ptr<VPNService>> disconnectedServices(std::size_t count) {
        std::vector<std::shared_ptr<VPNService>> made;
        for (std::size_t i = 0; i < count; ++i) {
            auto service = std::make_shared<VPNService>(services(), std::to_string(i),
                                                        "VPN " + std::to_string(i + 1));
            service->status = VPNStatus::disconnected;
            made.push_back(std::move(service));
        }
        return made;
    }
};

}  // namespace keelbar::testing
