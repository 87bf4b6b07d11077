// One frame of the drawing while a finger turns it, as the program runs it once a project is open: the
// gestures, the drawing camera placed, the scene walked, culled and its draws submitted to GL (offscreen,
// the software rasteriser), the UI pass, and the frame finished as the host finishes it. The large generated
// row (3 726 meshes) and the bundled house: the main thread's CPU time and the wall time of a frame, and the
// frame's draw calls, beside the references: the bundled house's frame from the same run (the large row's
// figures are divided by it when both ran), 64 draw calls and the 16.7 ms of a 60 Hz frame.
#include <benchmark/benchmark.h>
#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "app/screens/drawing/drawing_mode.h"
#include "app/screens/home/home_ui.h"
#include "app/shell/app_root.h"
#include "app/shell/scene_bootstrap.h"
#include "bench/support/hosted_app.h"
#include "bench/support/timing.h"
#include "engine/input/input.h"
#include "engine/platform/app_host.h"
#include "engine/platform/platform.h"
#include "engine/render/render_backend.h"
#include "engine/scene/world.h"

using namespace tommerly;
using bench::Median;
using bench::ThreadSeconds;

namespace {

const std::string BundledDir = TOMMERLY_ASSETS_DIR;
const std::string LargeDir = std::string(TOMMERLY_GENERATED_DIR) + "/large";

// Arg: package (0 bundled, 1 large).
void BM_DrawingFrameWhileTurning(benchmark::State& state) {
    const bool large = state.range(0) == 1;
    const std::string dir = large ? LargeDir : BundledDir;
    if (!std::filesystem::exists(dir + "/model.glb") || !std::filesystem::exists(dir + "/elements.json")) {
        state.SkipWithError(("no package in " + dir + " (build the large_model target)").c_str());
        return;
    }
    state.SetLabel(large ? "large, 3726 meshes" : "bundled house");

    bench::HostedApp app(dir, "tommerly-bench-drawing", true);
    if (!app.host->DrawsPixels()) {
        state.SkipWithError("no offscreen GL on this machine");
        return;
    }
    if (!app.LoadToReady()) {
        state.SkipWithError("the model did not load");
        return;
    }
    engine::World& world = *app.world;
    engine::AppHost& host = *app.host;
    engine::Platform& platform = app.platform;

    // The project opened from the home screen, as a tap on its card opens it.
    auto* home = world.FindComponent<app::HomeUi>(true);
    auto* drawing = world.FindComponent<app::DrawingMode>(true);
    for (const core::HomeCard* card : home->Model().Cards())
        if (card->Id == app::DevAccounts::BundledProjectId) home->Press(*card);
    if (!drawing->IsOn()) {
        state.SkipWithError("the drawing did not open");
        return;
    }
    for (int i = 0; i < 30; ++i)
        host.Frame();

    // A finger down on the drawing, then moving a few pixels every frame: the view turns each frame.
    engine::Input& input = platform.Input;
    glm::vec2 at(platform.Screen.Width * 0.5f, platform.Screen.Height * 0.5f);
    input.SetTouches({{0, at, {0, 0}, engine::TouchPhase::Began}});
    host.Frame();
    std::vector<double> cpu, wall;
    int draws = 0, merged = 0, coarse = 0, culled = 0, uiDraws = 0, triangles = 0;
    float step = 4;
    for (auto _ : state) {
        if (at.x > platform.Screen.Width * 0.8f || at.x < platform.Screen.Width * 0.2f) step = -step;
        at.x += step;
        input.SetTouches({{0, at, {step, 0}, engine::TouchPhase::Moved}});
        const double t0 = ThreadSeconds();
        const auto w0 = std::chrono::steady_clock::now();
        host.Frame();
        cpu.push_back(ThreadSeconds() - t0);
        wall.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - w0).count());
        const engine::FrameStats& stats = host.Backend().Stats();
        draws = stats.MeshDraws;
        merged = stats.MergedDraws;
        coarse = stats.CoarseDraws;
        culled = stats.Culled;
        triangles = stats.Triangles;
        uiDraws = stats.UiDrawCalls;
    }
    input.SetTouches({});
    state.counters["draw_calls"] = draws;
    state.counters["ref_draw_calls"] = 64;
    state.counters["merged_draws"] = merged;
    state.counters["coarse_draws"] = coarse;
    state.counters["culled"] = culled;
    state.counters["triangles"] = triangles;
    state.counters["ui_draw_calls"] = uiDraws;
    state.counters["main_cpu_ms"] = Median(cpu) * 1e3;
    state.counters["wall_ms"] = Median(wall) * 1e3;
    state.counters["ref_frame_ms"] = 1000.0 / 60;
    // The bundled house runs first, so the large row's frame is set against it.
    static double bundledWall = 0, bundledCpu = 0;
    if (!large) {
        bundledWall = Median(wall);
        bundledCpu = Median(cpu);
    } else if (bundledWall > 0) {
        state.counters["wall_per_bundled"] = Median(wall) / bundledWall;
        state.counters["cpu_per_bundled"] = Median(cpu) / bundledCpu;
        state.counters["target_per_bundled"] = 3;
    }
}
BENCHMARK(BM_DrawingFrameWhileTurning)->Arg(0)->Arg(1)->Iterations(120)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    // Offscreen GL without a display.
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    const std::string runtime = (std::filesystem::temp_directory_path() / "tommerly-bench-runtime").string();
    std::filesystem::create_directories(runtime);
    setenv("XDG_RUNTIME_DIR", runtime.c_str(), 0);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
