// A steady UI frame: a full sheet of text (the shared sheet with eyebrows, cards and labels in all three
// faces) on a 1170 × 2532 screen, with nothing changing between frames. Reports heap allocations per frame
// and the UI pass's draw calls, for the drawing alone and for a whole frame of the loop.
#include <benchmark/benchmark.h>

#include "bench/support/alloc_counter.h"
#include "bench/support/text_sheet.h"

using namespace tommerly;
using Sheet = bench::TextSheet;

namespace {

void Report(benchmark::State& state, const Sheet& s, uint64_t allocations) {
    state.counters["allocs/frame"] = double(allocations) / double(state.iterations());
    state.counters["ui draw calls"] = s.backend->Stats().UiDrawCalls;
    state.counters["ui quads"] = s.backend->Stats().UiQuads;
    state.counters["gl"] = s.gl ? 1 : 0;
}

// The UI pass alone: layout, batching and (with GL) the draw.
void BM_UiSteadyDraw(benchmark::State& state) {
    Sheet s(state.range(0) != 0);
    const uint64_t before = bench::AllocCounter::Allocations();
    for (auto _ : state)
        s.backend->DrawFrame(*s.world);
    Report(state, s, bench::AllocCounter::Allocations() - before);
}
BENCHMARK(BM_UiSteadyDraw)->Arg(0)->Arg(1)->ArgName("gl");

// A whole frame of the loop: updates (event system, scroll view), then the draw.
void BM_UiSteadyFrame(benchmark::State& state) {
    Sheet s(state.range(0) != 0);
    const uint64_t before = bench::AllocCounter::Allocations();
    for (auto _ : state)
        s.Step();
    Report(state, s, bench::AllocCounter::Allocations() - before);
}
BENCHMARK(BM_UiSteadyFrame)->Arg(0)->Arg(1)->ArgName("gl");

}  // namespace

BENCHMARK_MAIN();
