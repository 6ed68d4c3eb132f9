// One refresh of the connection model against the NetworkManager on the system bus (the
// private one of run-nm-bench.sh), measured in the program's own CPU time.

#include <benchmark/benchmark.h>

#include "MonotonicUptimeClock.h"
#include "NMConnectionStarter.h"
#include "NMToolRunner.h"
#include "SDBusNMClient.h"
#include "SystemClock.h"
#include "VPNManager.h"

namespace {

void refreshAgainstNetworkManager(benchmark::State& state) {
    keelbar::SDBusNMClient client(keelbar::SDBusNMClient::systemBusAddress());
    keelbar::NMToolRunner tool(client);
    keelbar::NMConnectionStarter starter(client);
    keelbar::MonotonicUptimeClock uptime;
    keelbar::SystemClock clock;
    keelbar::VPNManager manager({tool, starter, uptime, clock});
    manager.refresh();
    if (manager.services.empty()) {
        state.SkipWithError("no NetworkManager with VPN profiles on the system bus");
        return;
    }
    for (auto _ : state) manager.refresh();
    state.counters["services"] = static_cast<double>(manager.services.size());
}
BENCHMARK(refreshAgainstNetworkManager)->MeasureProcessCPUTime()->Unit(benchmark::kMicrosecond);

// The list command alone: the D-Bus calls and the rendering of the tool's text.
void listAgainstNetworkManager(benchmark::State& state) {
    keelbar::SDBusNMClient client(keelbar::SDBusNMClient::systemBusAddress());
    keelbar::NMToolRunner tool(client);
    if (tool.run({"--nc", "list"}).empty()) {
        state.SkipWithError("no NetworkManager on the system bus");
        return;
    }
    for (auto _ : state) benchmark::DoNotOptimize(tool.run({"--nc", "list"}));
}
BENCHMARK(listAgainstNetworkManager)->MeasureProcessCPUTime()->Unit(benchmark::kMicrosecond);

}  // namespace
