// The stand-in's own work for one run, in process, at 1, 100 and 10 000 configurations (the
// first connected, as the measuring scripts write them): a list and a status of the last
// configuration answered from the state text in place, next to the same answers from the
// whole state parsed into its structures (StateFormat::parse, then Execution::execute, and
// StateFormat::serialise after a change), as the scenario commands read it. A start, which
// checks the whole file and rewrites the lines that change, next to the same.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

#include "tools/scutil-standin/Execution.h"
#include "tools/scutil-standin/Invocation.h"
#include "tools/scutil-standin/StateFormat.h"

namespace {

using namespace keelbar::standin;

constexpr double now = 1000;

std::string idOf(long index) {
    char id[64];
    std::snprintf(id, sizeof id, "%08lX-1D2F-4A5B-9C8D-7E6F5A4B3C2D", index);
    return id;
}

std::string stateText(long count) {
    std::string text = std::string(StateFormat::header) + " 1\ndelay 0\n";
    for (long i = 0; i < count; ++i) {
        char line[192];
        std::snprintf(line, sizeof line, "configuration %s normal %s 0 10.%ld.%ld.2 VPN %ld\n",
                      idOf(i).c_str(), i == 0 ? "connected" : "disconnected", i / 250 % 250,
                      i % 250, i);
        text += line;
    }
    return text + "end\n";
}

Command command(Command::Kind kind, std::string target = {}) {
    Command made;
    made.kind = kind;
    made.target = std::move(target);
    return made;
}

std::string noID() {
    return {};
}

void inPlace(benchmark::State& state, const Command& asked) {
    const std::string text = stateText(state.range(0));
    for (auto _ : state) {
        benchmark::DoNotOptimize(Invocation::perform(asked, text, "STATE", now, noID));
    }
    state.SetBytesProcessed(state.iterations() * static_cast<long>(text.size()));
}

void wholeState(benchmark::State& state, const Command& asked) {
    const std::string text = stateText(state.range(0));
    for (auto _ : state) {
        auto parsed = StateFormat::parse(text);
        auto outcome = Execution::execute(asked, *parsed.state, now, noID);
        if (outcome.changed) benchmark::DoNotOptimize(StateFormat::serialise(*parsed.state));
        benchmark::DoNotOptimize(outcome);
    }
    state.SetBytesProcessed(state.iterations() * static_cast<long>(text.size()));
}

void listInPlace(benchmark::State& state) {
    inPlace(state, command(Command::Kind::list));
}
void listWholeState(benchmark::State& state) {
    wholeState(state, command(Command::Kind::list));
}
void statusOfLastInPlace(benchmark::State& state) {
    inPlace(state, command(Command::Kind::status, idOf(state.range(0) - 1)));
}
void statusOfLastWholeState(benchmark::State& state) {
    wholeState(state, command(Command::Kind::status, idOf(state.range(0) - 1)));
}
void startOfLastInPlace(benchmark::State& state) {
    inPlace(state, command(Command::Kind::start, idOf(state.range(0) - 1)));
}
void startOfLastWholeState(benchmark::State& state) {
    wholeState(state, command(Command::Kind::start, idOf(state.range(0) - 1)));
}

}  // namespace

BENCHMARK(listInPlace)->Arg(1)->Arg(100)->Arg(10000)->Unit(benchmark::kMicrosecond);
BENCHMARK(listWholeState)->Arg(1)->Arg(100)->Arg(10000)->Unit(benchmark::kMicrosecond);
BENCHMARK(statusOfLastInPlace)->Arg(1)->Arg(100)->Arg(10000)->Unit(benchmark::kMicrosecond);
BENCHMARK(statusOfLastWholeState)->Arg(1)->Arg(100)->Arg(10000)->Unit(benchmark::kMicrosecond);
BENCHMARK(startOfLastInPlace)->Arg(1)->Arg(100)->Arg(10000)->Unit(benchmark::kMicrosecond);
BENCHMARK(startOfLastWholeState)->Arg(1)->Arg(100)->Arg(10000)->Unit(benchmark::kMicrosecond);
