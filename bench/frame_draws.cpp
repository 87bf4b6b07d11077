// Steady frames with GL (offscreen, Mesa's software rasteriser) once the model has loaded, as the program
// draws them: draw calls per frame and the main thread's CPU time per frame, for the bundled house and the
// large row, in three views: the AR view (the simulated camera picture with the site's building behind the
// app's hidden model), the whole model in view (the drawing's framing), and a covering screen over the view.
// The host finishes each frame's drawing, so a frame's wall time holds the rasteriser's work. References
// printed beside: 64 draw calls, the 16.7 ms of a 60 Hz frame.
#include <benchmark/benchmark.h>
#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/shell/app_root.h"
#include "app/shell/scene_bootstrap.h"
#include "bench/support/hosted_app.h"
#include "bench/support/timing.h"
#include "engine/platform/app_host.h"
#include "engine/platform/platform.h"
#include "engine/render/camera.h"
#include "engine/render/orbit_view.h"
#include "engine/render/render_backend.h"
#include "engine/render/scene_cover.h"
#include "engine/scene/game_object.h"
#include "engine/scene/world.h"

using namespace tommerly;
using bench::Median;
using bench::ThreadSeconds;

namespace {

const std::string BundledDir = TOMMERLY_ASSETS_DIR;
const std::string LargeDir = std::string(TOMMERLY_GENERATED_DIR) + "/large";

enum View { ArView = 0, WholeModel = 1, Covered = 2 };

// Args: package (0 bundled, 1 large), view.
void BM_SteadyFrame(benchmark::State& state) {
    const bool large = state.range(0) == 1;
    const auto view = static_cast<View>(state.range(1));
    const std::string dir = large ? LargeDir : BundledDir;
    if (!std::filesystem::exists(dir + "/model.glb") ||
        !std::filesystem::exists(dir + "/shaders/Timber.frag")) {
        state.SkipWithError(("no package in " + dir).c_str());
        return;
    }
    state.SetLabel(std::string(large ? "large" : "bundled") + (view == ArView       ? ", AR view"
                                                               : view == WholeModel ? ", whole model"
                                                                                    : ", covered"));

    bench::HostedApp app(dir, "tommerly-bench-frames", true);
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
    app::AppRoot* root = app.root;
    // The run starts on the home screen, which covers the 3D view: the project is opened in AR as `--open`
    // opens it, so the figures are of the screens named, not of the home page.
    app::SceneBootstrap::StartInAr(world);
    if (view == WholeModel) {
        root->ShowModel(true);
        engine::Bounds box;
        engine::OrbitView::BoundsOf(*root->ModelRoot(), box);
        engine::GameObject* camObject = world.CreateObject("Drawing camera");
        auto* cam = camObject->AddComponent<engine::Camera>();
        cam->NearClipPlane = 0.05f;
        cam->FarClipPlane = 500;
        cam->FieldOfView = 55;
        cam->Depth = 100;
        engine::OrbitView orbit;
        orbit.FrameToFit(box, cam->FieldOfView, cam->Aspect());
        orbit.Apply(camObject->GetTransform());
        // Far enough for the whole row behind the pivot.
        cam->FarClipPlane = orbit.Distance + 2 * glm::length(box.Extents);
    } else if (view == Covered) {
        world.CreateObject("Full-screen page")->AddComponent<engine::SceneCover>();
    }
    // Whatever is uploaded ahead has gone up before the figures start.
    for (int i = 0; i < 120; ++i)
        host.Frame();

    std::vector<double> cpu, wall;
    int draws = 0, merged = 0, coarse = 0, culled = 0, triangles = 0;
    for (auto _ : state) {
        const double t0 = ThreadSeconds();
        const auto w0 = std::chrono::steady_clock::now();
        host.Frame();
        cpu.push_back(ThreadSeconds() - t0);
        wall.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - w0).count());
        const auto& stats = host.Backend().Stats();
        draws = stats.MeshDraws;
        merged = stats.MergedDraws;
        coarse = stats.CoarseDraws;
        culled = stats.Culled;
        triangles = stats.Triangles;
    }
    if (view != Covered && draws == 0) {
        state.SkipWithError("nothing 3D was drawn: the view is covered");
        return;
    }
    state.counters["draw_calls"] = draws;
    state.counters["ref_draw_calls"] = 64;
    state.counters["merged_draws"] = merged;
    state.counters["coarse_draws"] = coarse;
    state.counters["culled"] = culled;
    state.counters["triangles"] = triangles;
    state.counters["main_cpu_ms"] = Median(cpu) * 1e3;
    state.counters["wall_ms"] = Median(wall) * 1e3;
    state.counters["ref_frame_ms"] = 1000.0 / 60;
}
BENCHMARK(BM_SteadyFrame)
    ->ArgsProduct({{0, 1}, {ArView, WholeModel, Covered}})
    ->Iterations(60)
    ->Unit(benchmark::kMillisecond);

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
