// One refresh against the stand-in tool, next to running the tool alone and next to the
// program's own work on the same output (parsing, merging, reconciling) without a process.

#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "MonotonicUptimeClock.h"
#include "ProcessToolRunner.h"
#include "Subprocess.h"
#include "SystemClock.h"
#include "ToolConnectionStarter.h"
#include "VPNManager.h"

namespace {

const std::string tool = KEELBAR_BENCH_TOOL;

// Serves recorded tool output, so only the program's own work is measured.
class ReplayToolRunner : public keelbar::ToolRunner {
  public:
    explicit ReplayToolRunner(std::string list) : list_(std::move(list)) {}
    std::string run(const std::vector<std::string>&) override { return list_; }

  private:
    std::string list_;
};

class RefusingStarter : public keelbar::ConnectionStarter {
  public:
    bool start(const std::string&) override { return false; }
};

void useScratchState() {
    static const std::string path =
        (std::filesystem::temp_directory_path() / "keelbar-bench.state").string();
    setenv("KEELBAR_STANDIN_STATE", path.c_str(), 1);
}

void toolAlone(benchmark::State& state) {
    useScratchState();
    for (auto _ : state)
        benchmark::DoNotOptimize(keelbar::Subprocess::run(tool, {"--nc", "list"}, true));
}

void refreshWithTool(benchmark::State& state) {
    useScratchState();
    keelbar::ProcessToolRunner runner(tool);
    keelbar::ToolConnectionStarter starter(tool);
    keelbar::MonotonicUptimeClock uptime;
    keelbar::SystemClock clock;
    keelbar::VPNManager manager({runner, starter, uptime, clock});
    for (auto _ : state) manager.refresh();
}

void refreshOwnWork(benchmark::State& state) {
    useScratchState();
    ReplayToolRunner runner(keelbar::Subprocess::run(tool, {"--nc", "list"}, true).output);
    RefusingStarter starter;
    keelbar::MonotonicUptimeClock uptime;
    keelbar::SystemClock clock;
    keelbar::VPNManager manager({runner, starter, uptime, clock});
    for (auto _ : state) manager.refresh();
}

// Refreshing a list of N configurations, all known from the refresh before.
void refreshManyConfigurations(benchmark::State& state) {
    std::string list;
    for (long i = 0; i < state.range(0); ++i) {
        char id[64];
        std::snprintf(id, sizeof id, "%08lX-1D2F-4A5B-9C8D-7E6F5A4B3C2D", i);
        list += std::string("* (Disconnected)   ") + id + " VPN (com.example.vpn) \"VPN " +
                std::to_string(i) + "\"                   [VPN:com.example.vpn]\n";
    }
    ReplayToolRunner runner(list);
    RefusingStarter starter;
    keelbar::MonotonicUptimeClock uptime;
    keelbar::SystemClock clock;
    keelbar::VPNManager manager({runner, starter, uptime, clock});
    manager.refresh();
    for (auto _ : state) manager.refresh();
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

}  // namespace

BENCHMARK(refreshManyConfigurations)->Arg(1000)->Unit(benchmark::kMicrosecond);
BENCHMARK(toolAlone)->Unit(benchmark::kMicrosecond);
BENCHMARK(refreshWithTool)->Unit(benchmark::kMicrosecond);
BENCHMARK(refreshOwnWork)->Unit(benchmark::kMicrosecond);
