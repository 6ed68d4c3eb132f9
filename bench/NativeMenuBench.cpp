// What the StatusNotifierItem's native menu costs at each change of the manager, for N
// configurations one of which is connected (its time changes every second): building the menu
// and finding what changed against the previous one, next to the menu's entries alone (what
// the XEmbed tray's menu builds from as well) as the baseline.

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "menubar/core/MenuLayout.h"
#include "menubar/core/NativeMenu.h"
#include "menubar/core/NativeMenuChanges.h"
#include "model/Clock.h"
#include "model/VPNBackend.h"

namespace {

// The menu is measured in the source texts.
const keelbar::Untranslated english;

using keelbar::TimePoint;
using keelbar::VPNService;

class StillBackend : public keelbar::VPNBackend {
  public:
    void readInto(keelbar::VPNReading& reading) override { reading = {}; }
    keelbar::SwitchOutcome start(const std::string&) override { return {}; }
    keelbar::SwitchOutcome stop(const std::string&) override { return {}; }
    void waitForChange(keelbar::Seconds) override {}
    void setChangeHandler(std::function<void()>) override {}
};

// The wall clock one second further at every reading, as the once-a-second update sees it.
class TickingClock : public keelbar::Clock {
  public:
    TimePoint now() override { return current += keelbar::Seconds(1); }
    double uptime() override { return 0; }
    void sleep(keelbar::Seconds) override {}
    TimePoint current{keelbar::Seconds(1'800'000'000.0)};
};

struct Configurations {
    explicit Configurations(long count) {
        for (long i = 0; i < count; ++i) {
            services.push_back(std::make_shared<VPNService>(keelbar::ServiceContext{backend, clock},
                                                            "id-" + std::to_string(i),
                                                            "VPN " + std::to_string(i)));
            services.back()->status = keelbar::VPNStatus::disconnected;
        }
        services.back()->status = keelbar::VPNStatus::connected;
        services.back()->address = "10.8.0.2";
        services.back()->connectedSince = clock.current;
    }
    StillBackend backend;
    TickingClock clock;
    std::vector<std::shared_ptr<VPNService>> services;
};

void menuEntriesOnly(benchmark::State& state) {
    Configurations configurations(state.range(0));
    for (auto _ : state) {
        benchmark::DoNotOptimize(keelbar::menuLayout(configurations.services, true, false, english,
                                                     {}, keelbar::DesktopHost::linuxDesktop));
    }
}

void nativeMenuAndChanges(benchmark::State& state) {
    Configurations configurations(state.range(0));
    keelbar::NativeMenuIDs ids;
    keelbar::NativeMenu previous =
        keelbar::nativeMenu(keelbar::menuLayout(configurations.services, true, false, english, {},
                                                keelbar::DesktopHost::linuxDesktop),
                            ids, english);
    std::size_t changed = 0;
    for (auto _ : state) {
        keelbar::NativeMenu next =
            keelbar::nativeMenu(keelbar::menuLayout(configurations.services, true, false, english,
                                                    {}, keelbar::DesktopHost::linuxDesktop),
                                ids, english);
        changed = keelbar::changesBetween(previous, next).items.size();
        previous = std::move(next);
    }
    state.counters["items"] = static_cast<double>(previous.items().size());
    state.counters["changedItems"] = static_cast<double>(changed);
}

BENCHMARK(menuEntriesOnly)->Arg(1)->Arg(100)->Arg(10000)->Unit(benchmark::kMicrosecond);
BENCHMARK(nativeMenuAndChanges)->Arg(1)->Arg(100)->Arg(10000)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
