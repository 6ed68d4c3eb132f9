#pragma once
// Fakes of every seam of the connection model, bundled so a test hands out the contexts in
// one line and drives time, timers and network changes by hand.

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "model/MonitorContext.h"
#include "model/ServiceContext.h"
#include "model/SwitchLock.h"
#include "model/ToolBackend.h"
#include "tests/support/FakeToolRunner.h"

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

class FakeMainLoopTimer : public MainLoopTimer {
  public:
    void schedule(Seconds after, std::function<void()> action) override {
        scheduled.push_back(after.count());
        pending = std::move(action);
    }
    void cancel() override { pending = nullptr; }
    // Runs the scheduled action, as the main loop would when it is due.
    void fire() {
        auto action = std::move(pending);
        pending = nullptr;
        if (action) action();
    }
    std::optional<double> lastInterval() const {
        return scheduled.empty() ? std::nullopt : std::optional(scheduled.back());
    }

    std::vector<double> scheduled;
    std::function<void()> pending;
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

// Counts how often it is taken and whether it is held.
class FakeSwitchLock : public SwitchLock {
  public:
    void lock() override {
        held = true;
        ++taken;
    }
    void unlock() override { held = false; }
    bool held = false;
    int taken = 0;
};

// The tool back end over a scripted tool: what most model tests drive.
struct FakePlatform {
    FakeToolRunner tool;
    FakeConnectionStarter starter;
    FakeClock clock;
    FakeMainLoopTimer timer;
    FakeNetworkChangeSource changes;
    FakeSwitchLock switchLock;
    ToolBackend backend{tool, starter, clock};

    ServiceContext services() { return {backend, clock}; }
    MonitorContext monitor() { return {timer, changes, switchLock}; }
};

}  // namespace keelbar::testing
