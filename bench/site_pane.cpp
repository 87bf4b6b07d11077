// The simulated site's pane beside the phone's screen is painted on the CPU every frame a window draws:
// one picture of it at a window's size (765 × 1180 pixels, a phone of 390 × 844 at 1.4 with the pane 1.5
// times as wide), on the bundled house with the ground found round it, the person walking. Printed beside
// the 16.7 ms of a 60 Hz frame.
#include <benchmark/benchmark.h>

#include <fstream>
#include <iterator>
#include <string>

#include "engine/ar/simulated_ar_device.h"
#include "engine/ar/site_pane.h"
#include "engine/platform/platform.h"
#include "engine/render/texture.h"

namespace {

using namespace tommerly::engine;

void SitePanePicture(benchmark::State& state) {
    Platform platform;
    platform.Log.SetPrinting(false);
    platform.Screen.Width = 546;
    platform.Screen.Height = 1180;
    SimulatedArDevice device(platform, 3);
    platform.Ar = &device;
    std::ifstream in(std::string(TOMMERLY_ASSETS_DIR) + "/model.glb", std::ios::binary);
    std::string error;
    if (device.Site().AddModel({std::istreambuf_iterator<char>(in), {}}, {}, 0.1f, true, error) < 0) {
        state.SkipWithError(error.c_str());
        return;
    }
    device.Holder().StandAt({4, 0, -4});
    device.Holder().Face(-30, 40);
    device.StartSession();
    for (int i = 0; i < 240; ++i) {
        if (i == 60) device.Holder().WalkTo({-14, 0, -4});
        device.Advance(1.0 / 60);
    }
    SitePane pane(device, platform);
    Texture picture(765, 1180);
    for (auto _ : state) {
        pane.Paint(picture);
        benchmark::DoNotOptimize(picture.Pixels.data());
    }
    state.counters["planes"] = double(device.Planes().size());
    state.counters["frame_ms"] = 1000.0 / 60;
}
BENCHMARK(SitePanePicture)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
