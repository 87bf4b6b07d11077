// One steady frame of the check screen with a wall's card open and a graded value showing, reached as a
// carpenter reaches it: the real scene booted on the bundled package, signed in as a worker on the project,
// the house placed by its two corners, the south wall aimed at and its width plus half a millimetre typed
// (the moves of tests/app/screens/check/record_a_wall.script up to the verdict). Then nothing changes but
// what a held phone changes (the tracker's jitter). Measured without GL (null backend): the whole frame of
// the loop and the UI pass alone, with heap allocations per frame, each beside the bare UI frame
// (ui_frame.cpp's sheet) measured in the same run, and the ratio of the two printed at the end.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>

#include "app/model/element_bundle.h"
#include "app/screens/check/check_keys.h"
#include "app/shell/app_root.h"
#include "app/shell/scene_bootstrap.h"
#include "app/shell/start_at.h"
#include "bench/support/alloc_counter.h"
#include "bench/support/text_sheet.h"
#include "core/common/device_culture.h"
#include "engine/ar/desktop_ar.h"
#include "engine/ar/device_commands.h"
#include "engine/platform/device_locale.h"
#include "engine/platform/platform.h"
#include "engine/render/null_backend.h"
#include "engine/scene/world.h"
#include "engine/script/basic_commands.h"
#include "engine/script/screen_commands.h"
#include "engine/script/script_runner.h"
#include "engine/ui/ui_probe.h"

using namespace tommerly;

namespace {

// The end-to-end script as far as the graded value: everything before its first verdict.
std::string ScriptUpToTheVerdict() {
    const std::string path =
        std::string(TOMMERLY_SOURCE_DIR) + "/tests/app/screens/check/record_a_wall.script";
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    const std::string all = text.str();
    const size_t verdict = all.find("\ntap Godkjent");
    if (verdict == std::string::npos) throw std::runtime_error("no verdict in " + path);
    return all.substr(0, verdict + 1);
}

struct CheckScreenWithCard {
    engine::Platform platform;
    std::string data;
    std::unique_ptr<engine::World> world;
    std::unique_ptr<engine::DesktopAr> ar;
    engine::NullBackend backend;

    CheckScreenWithCard() {
        platform.Log.SetPrinting(false);
        platform.PackageFolder = TOMMERLY_ASSETS_DIR;
        platform.Screen.Width = bench::TextSheet::Width;
        platform.Screen.Height = bench::TextSheet::Height;
        std::string folder = (std::filesystem::temp_directory_path() / "tommerly-bench-XXXXXX").string();
        if (!mkdtemp(folder.data())) throw std::runtime_error("no temporary folder");
        data = platform.DataFolder = folder;
        if (const auto nb = engine::DeviceLocale::Conventions("nb-NO"))
            core::DeviceCulture::Set(nb->DecimalMark, nb->NegativeSign);
        world = std::make_unique<engine::World>(platform);
        ar = std::make_unique<engine::DesktopAr>(platform);
        std::string error;
        if (!ar->StandModel(platform.PackageFolder + "/model.glb", app::ElementBundle::FileUnitsToMetres,
                            error))
            throw std::runtime_error("no house on the site: " + error);

        app::SceneBootstrap::Boot(*world);
        app::CheckKeys::Add(*world);
        auto* root = world->FindComponent<app::AppRoot>(true);
        if (!root) throw std::runtime_error("no app root");
        if (auto refused = app::StartAt::Apply(root->SignedIn(), platform.Log, "arbeider", "361580"))
            throw std::runtime_error(*refused);
        // As the program does for --open: straight to placing the house, past the home page and the drawing.
        app::SceneBootstrap::StartInAr(*world);

        engine::ScriptRunner script;
        engine::BasicCommands basics(platform.Log);
        engine::DeviceCommands person(ar->Device(), platform);
        engine::ScreenCommands screen(
            {*world, platform, "", [] { return false; }, [](const std::string&) {}});
        script.Add(basics);
        script.Add(person);
        script.Add(screen);
        if (auto bad = script.Load(ScriptUpToTheVerdict())) throw std::runtime_error(*bad);
        // Frames a little apart, so that the package's background reads finish within as many frames as
        // in the program (which keeps the phone's pace).
        for (int frame = 0; frame < 60 * 600 && !script.Ended(); ++frame) {
            script.BeforeFrame(1.0 / 60);
            Step();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        if (!script.Finished() || script.Failure())
            throw std::runtime_error("the card was not reached: " +
                                     script.Failure().value_or("out of frames"));
        // The card shows the graded value; a second's frames let everything settle.
        for (int i = 0; i < 60; ++i)
            Step();
        if (!engine::UiProbe(*world).FindText("+0,5 mm")) throw std::runtime_error("no graded value showing");
    }
    ~CheckScreenWithCard() {
        world.reset();
        ar.reset();
        std::error_code ec;
        std::filesystem::remove_all(data, ec);
    }
    void Step() {
        world->Step(1.0f / 60);
        backend.DrawFrame(*world);
        platform.Input.EndFrame();
    }
};

// Reached once, for both measurements (a benchmark function runs several times while its iterations are
// chosen).
std::unique_ptr<CheckScreenWithCard> g_check;

CheckScreenWithCard& Check() {
    if (!g_check) g_check = std::make_unique<CheckScreenWithCard>();
    return *g_check;
}

void Report(benchmark::State& state, const engine::FrameStats& stats, uint64_t allocations) {
    state.counters["allocs/frame"] = double(allocations) / double(state.iterations());
    state.counters["ui draw calls"] = stats.UiDrawCalls;
    state.counters["ui quads"] = stats.UiQuads;
}

// The bare sheet, without GL: the reference.
void BM_BareUiFrame(benchmark::State& state) {
    bench::TextSheet s(false);
    const uint64_t before = bench::AllocCounter::Allocations();
    for (auto _ : state)
        s.Step();
    Report(state, s.backend->Stats(), bench::AllocCounter::Allocations() - before);
}
BENCHMARK(BM_BareUiFrame);

void BM_BareUiDraw(benchmark::State& state) {
    bench::TextSheet s(false);
    const uint64_t before = bench::AllocCounter::Allocations();
    for (auto _ : state)
        s.backend->DrawFrame(*s.world);
    Report(state, s.backend->Stats(), bench::AllocCounter::Allocations() - before);
}
BENCHMARK(BM_BareUiDraw);

// A whole frame of the app's loop: the AR device, picker, placement, check screen and every other
// component's update, then the UI pass.
void BM_CheckCardFrame(benchmark::State& state) {
    CheckScreenWithCard& s = Check();
    const uint64_t before = bench::AllocCounter::Allocations();
    for (auto _ : state)
        s.Step();
    Report(state, s.backend.Stats(), bench::AllocCounter::Allocations() - before);
}
BENCHMARK(BM_CheckCardFrame);

// The UI pass alone over the check screen.
void BM_CheckCardDraw(benchmark::State& state) {
    CheckScreenWithCard& s = Check();
    const uint64_t before = bench::AllocCounter::Allocations();
    for (auto _ : state)
        s.backend.DrawFrame(*s.world);
    Report(state, s.backend.Stats(), bench::AllocCounter::Allocations() - before);
}
BENCHMARK(BM_CheckCardDraw);

// Keeps the time per iteration of every run, for the ratios.
class Keeping : public benchmark::ConsoleReporter {
  public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        // One run, or the median of repeated ones (--benchmark_repetitions).
        for (const Run& r : runs) {
            if (r.iterations <= 0) continue;
            const double s = r.real_accumulated_time / double(r.iterations);
            if (r.run_type == Run::RT_Iteration && !median.contains(r.run_name.function_name))
                seconds[r.run_name.function_name] = s;
            if (r.run_type == Run::RT_Aggregate && r.aggregate_name == "median") {
                seconds[r.run_name.function_name] = s;
                median.insert(r.run_name.function_name);
            }
        }
    }
    std::map<std::string, double> seconds;
    std::set<std::string> median;
};

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    Keeping reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    g_check.reset();
    const auto ratio = [&](const char* check, const char* bare) {
        const auto c = reporter.seconds.find(check), b = reporter.seconds.find(bare);
        if (c == reporter.seconds.end() || b == reporter.seconds.end() || !(b->second > 0)) return;
        std::printf("%s / %s = %.2f (%.1f µs against %.1f µs)\n", check, bare, c->second / b->second,
                    c->second * 1e6, b->second * 1e6);
    };
    ratio("BM_CheckCardFrame", "BM_BareUiFrame");
    ratio("BM_CheckCardDraw", "BM_BareUiDraw");
    return 0;
}
