// One refresh against the stand-in tool holding 1, 100 or 10 000 configurations (the first
// connected), next to running the tool alone, to the tray's read of the list into the reading
// it keeps, and to the program's own work on the same output (parsing, merging, reconciling)
// without a process. The runs with the tool also count
// the CPU time of the tool's processes per iteration ("childCPU_us").

#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <sys/resource.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "bench/support/ManyConfigurations.h"
#include "bench/support/RefusingStarter.h"
#include "bench/support/ReplayToolRunner.h"
#include "model/ToolBackend.h"
#include "model/VPNManager.h"
#include "model/posix/ProcessToolRunner.h"
#include "model/posix/Subprocess.h"
#include "model/posix/SystemClock.h"
#include "model/posix/ToolConnectionStarter.h"

namespace {

// What the runs say when they fail is not looked at here.
const keelbar::Untranslated english;

using keelbar::bench::RefusingStarter;
using keelbar::bench::ReplayToolRunner;

const std::string tool = KEELBAR_BENCH_TOOL;

const std::string firstID = "00000000-1D2F-4A5B-9C8D-7E6F5A4B3C2D";

// Points the stand-in at a state file of `count` configurations, the first one connected.
void useScratchState(long count) {
    static const std::string path =
        (std::filesystem::temp_directory_path() / "keelbar-bench.state").string();
    std::ofstream state(path, std::ios::trunc);
    state << "keelbar-scutil-standin-state 1\ndelay 0\n";
    for (long i = 0; i < count; ++i) {
        char line[160];
        std::snprintf(line, sizeof line,
                      "configuration %08lX-1D2F-4A5B-9C8D-7E6F5A4B3C2D normal %s 0 10.%ld.%ld.2 "
                      "VPN %ld\n",
                      i, i == 0 ? "connected" : "disconnected", (i / 250) % 250, i % 250, i);
        state << line;
    }
    state << "end\n";
    setenv("KEELBAR_STANDIN_STATE", path.c_str(), 1);
}

// User and system CPU time of the waited-for children so far, in microseconds.
double childrenCPUMicroseconds() {
    rusage usage{};
    getrusage(RUSAGE_CHILDREN, &usage);
    const auto micros = [](const timeval& t) {
        return static_cast<double>(t.tv_sec) * 1e6 + static_cast<double>(t.tv_usec);
    };
    return micros(usage.ru_utime) + micros(usage.ru_stime);
}

void countChildrenCPU(benchmark::State& state, double before) {
    state.counters["childCPU_us"] =
        benchmark::Counter(childrenCPUMicroseconds() - before, benchmark::Counter::kAvgIterations);
}

void toolAlone(benchmark::State& state) {
    useScratchState(state.range(0));
    const double before = childrenCPUMicroseconds();
    for (auto _ : state)
        benchmark::DoNotOptimize(keelbar::Subprocess::run(tool, {"--nc", "list"}, true, english));
    countChildrenCPU(state, before);
}

void refreshWithTool(benchmark::State& state) {
    useScratchState(state.range(0));
    keelbar::ProcessToolRunner runner(tool, english);
    keelbar::ToolConnectionStarter starter(tool);
    keelbar::SystemClock clock;
    keelbar::ToolBackend backend(runner, starter, clock, english);
    keelbar::VPNManager manager({backend, clock});
    const double before = childrenCPUMicroseconds();
    for (auto _ : state) manager.refresh();
    countChildrenCPU(state, before);
}

// The tray's read of the list: the tool run and its output read into the reading of the read
// before, as a monitoring manager keeps it, with no manager to take it in.
void keptReadingWithTool(benchmark::State& state) {
    useScratchState(state.range(0));
    keelbar::ProcessToolRunner runner(tool, english);
    keelbar::ToolConnectionStarter starter(tool);
    keelbar::SystemClock clock;
    keelbar::ToolBackend backend(runner, starter, clock, english);
    keelbar::VPNReading reading;
    const double before = childrenCPUMicroseconds();
    for (auto _ : state) backend.readInto(reading);
    countChildrenCPU(state, before);
}

void refreshOwnWork(benchmark::State& state) {
    useScratchState(state.range(0));
    // The list, and the status of its first configuration, the connected one.
    ReplayToolRunner runner(
        keelbar::Subprocess::run(tool, {"--nc", "list"}, true, english).output,
        keelbar::Subprocess::run(tool, {"--nc", "status", firstID}, true, english).output);
    RefusingStarter starter;
    keelbar::SystemClock clock;
    keelbar::ToolBackend backend(runner, starter, clock, english);
    keelbar::VPNManager manager({backend, clock});
    for (auto _ : state) manager.refresh();
}

// Refreshing a list of N configurations, all known from the refresh before.
void refreshManyConfigurations(benchmark::State& state) {
    ReplayToolRunner runner(keelbar::bench::manyConfigurations(state.range(0)));
    RefusingStarter starter;
    keelbar::SystemClock clock;
    keelbar::ToolBackend backend(runner, starter, clock, english);
    keelbar::VPNManager manager({backend, clock});
    manager.refresh();
    for (auto _ : state) manager.refresh();
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

}  // namespace

BENCHMARK(refreshManyConfigurations)->Arg(1000)->Unit(benchmark::kMicrosecond);
BENCHMARK(toolAlone)->Arg(1)->Arg(100)->Arg(10000)->Unit(benchmark::kMicrosecond);
BENCHMARK(refreshWithTool)->Arg(1)->Arg(100)->Arg(10000)->Unit(benchmark::kMicrosecond);
BENCHMARK(keptReadingWithTool)->Arg(1)->Arg(100)->Arg(10000)->Unit(benchmark::kMicrosecond);
BENCHMARK(refreshOwnWork)->Arg(1)->Arg(100)->Arg(10000)->Unit(benchmark::kMicrosecond);
