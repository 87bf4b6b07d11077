// Reading a project's log: Ndjson::Load over 100 000 observation lines, against nlohmann-json parsing the
// same lines in the same run. Both report lines per second; the ratio is printed at the end.
#include <benchmark/benchmark.h>

#include <nlohmann/json.hpp>

#include <cstdio>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "core/checking/observation_log.h"
#include "core/storage/ndjson.h"

namespace {

using namespace tommerly::core;

// Sizes the reserve, the check on what was loaded and the items-per-second figure, so the three
// change together.
constexpr int LineCount = 100'000;

// A year of site work, roughly: element checks with measurements, some notes, scope questions.
const std::vector<std::string>& Lines() {
    // Built on the first call and then shared. Both benchmarks call Lines before their loops, so
    // making the data stays out of the timing.
    static const std::vector<std::string> lines = [] {
        std::mt19937 rng(7);
        std::uniform_int_distribution<int> element(1, 2000), pick(0, 9);
        std::uniform_real_distribution<double> mm(500, 6000);
        // Letters outside ASCII and quotes that JSON must escape, so both readers meet more than
        // plain text.
        const char* notes[] = {"Karm 3 mm skjev, justert", "Stender mangler under takstol — meldt til bas",
                               "Fuktig svill, målt 19 %", "OK etter utbedring", "Se bilde \"vegg 12\""};
        const char* who[] = {"Ola Nordmann", "Kari Nilsen", "Per Hansen", "Åse Berg"};
        auto at = DateTimeOffset::FromParts(2025, 3, 3, 7, 0, 0, TimeSpan::FromHours(1), 1234567);
        std::vector<std::string> out;
        out.reserve(LineCount);
        for (int i = 0; i < LineCount; ++i) {
            Observation o;
            // One draw decides the shape of the line: 7 is an Avvik on an element, measured and
            // with a note; 8 is an Avvik on a scope question, also with a note. Each later draw
            // uses the same generator, so adding or moving one changes all the data after it.
            const int kind = pick(rng);
            o.Verdict = kind < 7 ? Verdict::Godkjent : Verdict::Avvik;
            if (kind < 8) {
                o.ElementId = element(rng);
                // Cuts to one decimal, not rounding: 2345.67 becomes 23456 and then 2345.6.
                o.MeasuredMm = static_cast<int>(mm(rng) * 10) / 10.0;
            } else {
                o.Scope = "rom";
                o.ScopeId = "r" + std::to_string(pick(rng));
                o.ItemId = "q" + std::to_string(pick(rng));
            }
            if (kind >= 6) o.Note = notes[pick(rng) % 5];
            o.Who = who[pick(rng) % 4];
            o.ModelVersion = "v3";
            // Moves on before the time is stored, so the first line is at 07:01:37 and times rise
            // from line to line.
            at = at + TimeSpan::FromSeconds(97);
            o.At = at;
            out.push_back(Ndjson::Line(o));
        }
        return out;
    }();
    return lines;
}

void NdjsonLoad(benchmark::State& state) {
    const auto& lines = Lines();
    for (auto _ : state) {
        // A new log per iteration, so that observations do not pile up; building and destroying it
        // is part of the measured time.
        ObservationLog log;
        const auto count = Ndjson::Load(lines, log);
        benchmark::DoNotOptimize(count);
        // A load that dropped lines would look fast, so it becomes an error instead of a rate.
        if (count.Loaded != LineCount) state.SkipWithError("lines were not all read");
    }
    // Makes the library produce the items_per_second counter that RatioReporter looks up.
    state.SetItemsProcessed(state.iterations() * LineCount);
}

void NlohmannParse(benchmark::State& state) {
    const auto& lines = Lines();
    for (auto _ : state) {
        size_t members = 0;
        for (const auto& line : lines) {
            const auto j = nlohmann::json::parse(line);
            // Summing the sizes gives every parsed value a use, so the parsing cannot be optimised
            // away.
            members += j.size();
        }
        benchmark::DoNotOptimize(members);
    }
    state.SetItemsProcessed(state.iterations() * LineCount);
}

BENCHMARK(NdjsonLoad)->Unit(benchmark::kMillisecond);
BENCHMARK(NlohmannParse)->Unit(benchmark::kMillisecond);

// Prints as usual and keeps each benchmark's lines per second for the ratio: the median when repetitions
// were asked for, else the single run.
class RatioReporter : public benchmark::ConsoleReporter {
  public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const auto& run : runs) {
            const auto it = run.counters.find("items_per_second");
            if (it == run.counters.end()) continue;
            const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
            // Single runs overwrite one another until a median arrives; from then on the name in
            // medians keeps a later single run from replacing it. Other aggregates, such as mean
            // and stddev, are passed over.
            if (median ||
                (run.run_type == Run::RT_Iteration && !medians.contains(run.run_name.function_name)))
                rates[run.run_name.function_name] = it->second.value;
            if (median) medians.insert(run.run_name.function_name);
        }
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> rates;
    std::set<std::string> medians;
};

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    const auto ours = reporter.rates.find("NdjsonLoad"), theirs = reporter.rates.find("NlohmannParse");
    // A benchmark filter can leave either name out, and then no ratio is printed. 600 000 against
    // 300 000 lines/s prints 2.00.
    if (ours != reporter.rates.end() && theirs != reporter.rates.end() && theirs->second > 0)
        std::printf("Ndjson.Load: %.0f lines/s; nlohmann-json parse: %.0f lines/s; ratio %.2f\n",
                    ours->second, theirs->second, ours->second / theirs->second);
    return 0;
}
