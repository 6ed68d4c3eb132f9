// What the tray's change handler makes of a reading before its notifications, for N
// configurations of a manager refreshed from recorded tool output: the state viewed from the
// manager's services and observed, for a reading that changed nothing (`unchangedReading`), and
// for readings whose configurations come in a new order every time (`reorderedReading`), which
// look each configuration up by its identifier.

#include <benchmark/benchmark.h>

#include <algorithm>

#include "bench/support/ManyConfigurations.h"
#include "bench/support/RefusingStarter.h"
#include "bench/support/ReplayToolRunner.h"
#include "menubar/core/ConnectionNotices.h"
#include "model/ToolBackend.h"
#include "model/VPNManager.h"
#include "model/posix/SystemClock.h"

namespace {

const keelbar::Untranslated english;

// A manager that has read N configurations, all disconnected.
class ReadManager {
  public:
    explicit ReadManager(long count) : tool_(keelbar::bench::manyConfigurations(count)) {
        manager_.refresh();
    }
    const keelbar::VPNManager& manager() const { return manager_; }

  private:
    keelbar::bench::ReplayToolRunner tool_;
    keelbar::bench::RefusingStarter starter_;
    keelbar::SystemClock clock_;
    keelbar::ToolBackend backend_{tool_, starter_, clock_, english};
    keelbar::VPNManager manager_{{backend_, clock_}};
};

void unchangedReading(benchmark::State& state) {
    const ReadManager read(state.range(0));
    keelbar::ConnectionNotices notices(english);
    notices.observe(keelbar::connectionState(read.manager()), true);
    for (auto _ : state) {
        benchmark::DoNotOptimize(notices.observe(keelbar::connectionState(read.manager()), true));
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void reorderedReading(benchmark::State& state) {
    const ReadManager read(state.range(0));
    keelbar::ConnectionNotices notices(english);
    keelbar::ConnectionState reordered = keelbar::connectionState(read.manager());
    notices.observe(reordered, true);
    for (auto _ : state) {
        std::rotate(reordered.configurations.begin(), reordered.configurations.begin() + 1,
                    reordered.configurations.end());
        benchmark::DoNotOptimize(notices.observe(reordered, true));
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

}  // namespace

BENCHMARK(unchangedReading)->Arg(1)->Arg(100)->Arg(10000)->Unit(benchmark::kMicrosecond);
BENCHMARK(reorderedReading)->Arg(1)->Arg(100)->Arg(10000)->Unit(benchmark::kMicrosecond);
