// How the observation log's whole-log queries grow with the log. Each query scans the whole log; a year of
// site work on one house is a few thousand verdicts, so 10 000 observations over 2 000 elements is the
// reference size.
#include <benchmark/benchmark.h>

#include <memory>
#include <random>

#include "core/checking/observation_log.h"

namespace {

using namespace tommerly::core;

// `count` observations over count / 5 elements, a tenth of them on scope questions, spread over a year at the
// two Norwegian offsets, in a fixed pseudo-random order.
ObservationLog MakeLog(int count, bool withScoped) {
    std::mt19937 random(20260504);
    const int elements = std::max(1, count / 5);
    std::uniform_int_distribution<int> element(1, elements);
    std::uniform_int_distribution<int64_t> minute(0, 365LL * 24 * 60);
    std::uniform_int_distribution<int> verdict(0, 9);
    const auto start = DateTimeOffset::FromParts(2026, 1, 1, 7, 0, 0, TimeSpan::FromHours(1));
    ObservationLog log;
    for (int i = 0; i < count; ++i) {
        auto o = std::make_shared<Observation>();
        const int v = verdict(random);
        o->Verdict = v < 6 ? Verdict::Godkjent : v < 9 ? Verdict::Avvik : Verdict::None;
        o->At = (start + TimeSpan::FromMinutes(minute(random))).ToOffset(TimeSpan::FromHours(1 + i % 2));
        o->Who = "Ola";
        o->ModelVersion = "v1";
        if (withScoped && i % 10 == 0) {
            o->Scope = "rom";
            o->ScopeId = "r" + std::to_string(element(random) % 40);
            o->ItemId = "q" + std::to_string(i % 7);
        } else {
            o->ElementId = element(random);
        }
        log.Add(std::move(o));
    }
    return log;
}

void CurrentAll(benchmark::State& state) {
    const ObservationLog log = MakeLog(static_cast<int>(state.range(0)), false);
    for (auto _ : state)
        benchmark::DoNotOptimize(log.CurrentAll());
    state.SetComplexityN(state.range(0));
}
BENCHMARK(CurrentAll)
    ->RangeMultiplier(10)
    ->Range(1'000, 100'000)
    ->Complexity(benchmark::oN)
    ->Unit(benchmark::kMicrosecond);

void AvvikCount(benchmark::State& state) {
    const ObservationLog log = MakeLog(static_cast<int>(state.range(0)), false);
    for (auto _ : state)
        benchmark::DoNotOptimize(log.AvvikCount());
    state.SetComplexityN(state.range(0));
}
BENCHMARK(AvvikCount)
    ->RangeMultiplier(10)
    ->Range(1'000, 100'000)
    ->Complexity(benchmark::oN)
    ->Unit(benchmark::kMicrosecond);

// The same size with a tenth of the observations on scope questions, which AvvikCount also scans.
void AvvikCountWithScoped(benchmark::State& state) {
    const ObservationLog log = MakeLog(static_cast<int>(state.range(0)), true);
    for (auto _ : state)
        benchmark::DoNotOptimize(log.AvvikCount());
}
BENCHMARK(AvvikCountWithScoped)->Arg(10'000)->Unit(benchmark::kMicrosecond);

// One element's current observation: a scan of the whole log.
void CurrentOne(benchmark::State& state) {
    const ObservationLog log = MakeLog(static_cast<int>(state.range(0)), false);
    for (auto _ : state)
        benchmark::DoNotOptimize(log.Current(7));
}
BENCHMARK(CurrentOne)->Arg(10'000)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
