// Parsing speed of the tool's list and status output, in bytes per second.

#include <benchmark/benchmark.h>

#include <string>

#include "model/VPNList.h"

namespace {

std::string listOutput(long lines) {
    // The heading comes first even for zero lines. The entries share one identifier and differ
    // only in the number in their name: 2 lines give "Office 0" and "Office 1".
    std::string output = "Available network connection services in the current set (*=enabled):\n";
    for (long i = 0; i < lines; ++i) {
        output +=
            "* (Connected)      6A4E2C1B-1D2F-4A5B-9C8D-7E6F5A4B3C2D VPN (com.example.vpn) "
            "\"Office " +
            std::to_string(i) + "\"                   [VPN:com.example.vpn]\n";
    }
    return output;
}

// Status output whose IPv4 block comes after `lines` lines of other entries.
std::string statusOutput(long lines) {
    std::string output = "Connected\nExtended Status <dictionary> {\n";
    for (long i = 0; i < lines; ++i) output += "  Entry" + std::to_string(i) + " : value\n";
    // ConnectTime follows the address, so both values looked for lie behind the filler entries.
    output +=
        "  IPv4 : <dictionary> {\n    Addresses : <array> {\n      0 : 10.8.0.2\n    }\n  }\n"
        "  VPN : <dictionary> {\n    ConnectTime : 123456\n  }\n}\n";
    return output;
}

void parseList(benchmark::State& state) {
    // Built once outside the timed loop, so that only parsing is measured.
    const std::string output = listOutput(state.range(0));
    for (auto _ : state) benchmark::DoNotOptimize(keelbar::VPNList::parseList(output));
    state.SetBytesProcessed(state.iterations() * static_cast<long>(output.size()));
}

void parseStatus(benchmark::State& state) {
    const std::string output = statusOutput(state.range(0));
    for (auto _ : state) {
        benchmark::DoNotOptimize(keelbar::VPNList::parseAddress(output));
        benchmark::DoNotOptimize(keelbar::VPNList::parseConnectTime(output));
    }
    // The text is counted once per iteration although two parsers receive it, so the rate is that
    // of the pair: 10 iterations over 1000 bytes count as 10 000.
    state.SetBytesProcessed(state.iterations() * static_cast<long>(output.size()));
}

}  // namespace

// The argument is a number of lines, and the rate stays level across the sizes if the cost grows
// in step with the input. The largest list takes over 100 MB of memory.
BENCHMARK(parseList)->Arg(10)->Arg(1000)->Arg(1'000'000)->Unit(benchmark::kMicrosecond);
BENCHMARK(parseStatus)->Arg(10)->Arg(1000)->Arg(1'000'000)->Unit(benchmark::kMicrosecond);
