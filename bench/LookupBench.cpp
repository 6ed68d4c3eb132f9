// Picking a configuration by a query among N, next to refreshing the same N configurations
// (the program's own work of `--list`): a query that names none runs every rule over every
// name, one that differs in case runs the case-insensitive rules.

#include <benchmark/benchmark.h>

#include <string>

#include "bench/support/ManyConfigurations.h"
#include "bench/support/RefusingStarter.h"
#include "bench/support/ReplayToolRunner.h"
#include "model/ToolBackend.h"
#include "model/VPNManager.h"
#include "model/posix/SystemClock.h"

namespace {

// What the runs say when they fail is not looked at here.
const keelbar::Untranslated english;

using keelbar::bench::RefusingStarter;
using keelbar::bench::ReplayToolRunner;

// A manager holding N configurations ("VPN 0" to "VPN N-1") read from recorded output.
struct Loaded {
    explicit Loaded(long count) : runner(keelbar::bench::manyConfigurations(count)) {
        manager.refresh();
    }

    ReplayToolRunner runner;
    RefusingStarter starter;
    keelbar::SystemClock clock;
    keelbar::ToolBackend backend{runner, starter, clock, english};
    keelbar::VPNManager manager{{backend, clock}};
};

void refresh(benchmark::State& state) {
    Loaded loaded(state.range(0));
    for (auto _ : state) loaded.manager.refresh();
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void lookUp(benchmark::State& state, const std::string& query) {
    const Loaded loaded(state.range(0));
    for (auto _ : state) benchmark::DoNotOptimize(loaded.manager.lookup(query));
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void lookupNoMatch(benchmark::State& state) {
    lookUp(state, "nosuch");
}

void lookupLastIgnoringCase(benchmark::State& state) {
    lookUp(state, "vpn " + std::to_string(state.range(0) - 1));
}

}  // namespace

BENCHMARK(refresh)->Arg(1)->Arg(100)->Arg(10'000)->Unit(benchmark::kMicrosecond);
BENCHMARK(lookupNoMatch)->Arg(1)->Arg(100)->Arg(10'000)->Unit(benchmark::kMicrosecond);
BENCHMARK(lookupLastIgnoringCase)->Arg(1)->Arg(100)->Arg(10'000)->Unit(benchmark::kMicrosecond);
