// One read of the NetworkManager back end, which answers from its cache: against the
// NetworkManager on the system bus (the private one of run-nm-bench.sh), and against a
// NetworkManager played on a private bus with 2 and with 100 VPN profiles, where the D-Bus
// calls the back end makes are counted. Also the first load, which makes all the calls.

#include <benchmark/benchmark.h>

#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include "model/linux/NetworkManagerBackend.h"
#include "model/posix/StderrDebugLog.h"
#include "tests/support/FakeNetworkManager.h"
#include "tests/support/PrivateBus.h"

namespace {

// What the runs say when they fail is not looked at here.
const keelbar::Untranslated english;
// Nothing is told to maintainers while measuring.
keelbar::StderrDebugLog quiet{nullptr};

using keelbar::NetworkManagerBackend;
using keelbar::Seconds;
using keelbar::testing::FakeNetworkManager;
using keelbar::testing::PrivateBus;

void readAgainstNetworkManager(benchmark::State& state) {
    NetworkManagerBackend backend(NetworkManagerBackend::defaults(Seconds(2.5), {}), english,
                                  quiet);
    const keelbar::VPNReading first = backend.read();
    if (first.unreachable || first.configurations.empty()) {
        state.SkipWithError("no NetworkManager with VPN profiles on the system bus");
        return;
    }
    for (auto _ : state) benchmark::DoNotOptimize(backend.read());
    state.counters["configurations"] = static_cast<double>(first.configurations.size());
}
BENCHMARK(readAgainstNetworkManager)->MeasureProcessCPUTime()->Unit(benchmark::kMicrosecond);

// A fresh folder below the temporary folder for the private bus's socket, removed afterwards.
class BusFolder {
  public:
    BusFolder() {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "keelbar-nm-bench-XXXXXX").string();
        if (::mkdtemp(pattern.data()) != nullptr) path_ = pattern;
    }
    ~BusFolder() {
        if (!path_.empty()) std::filesystem::remove_all(path_);
    }
    BusFolder(const BusFolder&) = delete;
    BusFolder& operator=(const BusFolder&) = delete;

    const std::filesystem::path& path() const { return path_; }

  private:
    std::filesystem::path path_;
};

// A private bus with a played NetworkManager holding `profiles` VPN profiles, half OpenVPN,
// half WireGuard, the first of them connected.
class PlayedNetworkManager {
  public:
    explicit PlayedNetworkManager(int profiles) {
        if (!PrivateBus::available() || folder_.path().empty()) return;
        bus_ = std::make_unique<PrivateBus>(folder_.path());
        if (bus_->address().empty()) return;
        nm_ = std::make_unique<FakeNetworkManager>(bus_->address(), false);
        for (int index = 0; index < profiles; ++index) {
            char uuid[37];
            std::snprintf(uuid, sizeof uuid, "6a4e2c1b-1d2f-4a5b-9c8d-%012d", index);
            const bool openvpn = index % 2 == 0;
            nm_->addProfile({uuid, "VPN " + std::to_string(index), openvpn ? "vpn" : "wireguard",
                             openvpn ? "org.freedesktop.NetworkManager.openvpn" : ""},
                            false);
            if (index == 0) {
                nm_->setAddresses("/org/freedesktop/NetworkManager/IP4Config/1", {"10.8.0.6"});
                nm_->addActive({uuid, "vpn", 2, "/org/freedesktop/NetworkManager/IP4Config/1"});
            }
        }
        nm_->takeName();
    }

    bool ready() const { return nm_ && nm_->ready(); }
    int calls() { return nm_->record().totalCalls; }
    NetworkManagerBackend::Options options() const {
        return {bus_->address(), {}, Seconds(5), [] { return keelbar::TimePoint{}; }};
    }

  private:
    BusFolder folder_;
    std::unique_ptr<PrivateBus> bus_;
    std::unique_ptr<FakeNetworkManager> nm_;
};

void readAgainstPlayedNetworkManager(benchmark::State& state) {
    PlayedNetworkManager nm(static_cast<int>(state.range(0)));
    if (!nm.ready()) {
        state.SkipWithError("no dbus-daemon to play NetworkManager on");
        return;
    }
    NetworkManagerBackend backend(nm.options(), english, quiet);
    if (backend.read().configurations.size() != static_cast<std::size_t>(state.range(0))) {
        state.SkipWithError("the played NetworkManager was not loaded");
        return;
    }
    const int loadCalls = nm.calls();
    for (auto _ : state) benchmark::DoNotOptimize(backend.read());
    state.counters["loadCalls"] = loadCalls;
    state.counters["callsPerRead"] =
        static_cast<double>(nm.calls() - loadCalls) / static_cast<double>(state.iterations());
}
BENCHMARK(readAgainstPlayedNetworkManager)
    ->Arg(2)
    ->Arg(100)
    ->MeasureProcessCPUTime()
    ->Unit(benchmark::kMicrosecond);

// A back end made, connected and loaded until its first read answers: wall time.
void firstLoadAgainstPlayedNetworkManager(benchmark::State& state) {
    PlayedNetworkManager nm(static_cast<int>(state.range(0)));
    if (!nm.ready()) {
        state.SkipWithError("no dbus-daemon to play NetworkManager on");
        return;
    }
    const int before = nm.calls();
    for (auto _ : state) {
        NetworkManagerBackend backend(nm.options(), english, quiet);
        benchmark::DoNotOptimize(backend.read());
    }
    state.counters["callsPerLoad"] =
        static_cast<double>(nm.calls() - before) / static_cast<double>(state.iterations());
}
BENCHMARK(firstLoadAgainstPlayedNetworkManager)
    ->Arg(2)
    ->Arg(100)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
