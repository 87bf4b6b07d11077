// A steady UI frame: a full sheet of text (the shared sheet with eyebrows, cards and labels in all three
// faces) on a 1170 × 2532 screen, with nothing changing between frames. Reports heap allocations per frame
// and the UI pass's draw calls, for the drawing alone and for a whole frame of the loop.
#include <benchmark/benchmark.h>

#include <fmt/format.h>

#include <memory>

#include "app/screens/kit/kit.h"
#include "app/screens/ui.h"
#include "bench/support/alloc_counter.h"
#include "engine/platform/gl_context.h"
#include "engine/platform/platform.h"
#include "engine/render/gl_backend.h"
#include "engine/render/null_backend.h"
#include "engine/scene/game_object.h"
#include "engine/scene/world.h"
#include "engine/ui/canvas.h"
#include "engine/ui/event_system.h"
#include "engine/ui/graphic_raycaster.h"
#include "engine/ui/rect_transform.h"

using namespace tommerly;
using app::Ui;

namespace {

struct Sheet {
    engine::Platform platform;
    std::unique_ptr<engine::GlContext> gl;
    std::unique_ptr<engine::World> world;
    std::unique_ptr<engine::RenderBackend> backend;

    explicit Sheet(bool withGl) {
        platform.Log.SetPrinting(false);
        platform.PackageFolder = TOMMERLY_ASSETS_DIR;
        platform.Screen.Width = 1170;
        platform.Screen.Height = 2532;
        std::string error;
        if (withGl) gl = engine::GlContext::CreateOffscreen(1170, 2532, error);
        world = std::make_unique<engine::World>(platform);
        if (gl)
            backend = std::make_unique<engine::GlBackend>(platform, gl->IsGles(), true);
        else
            backend = std::make_unique<engine::NullBackend>();
        engine::GameObject* ui = world->CreateObject("UI");
        ui->AddComponent<engine::Canvas>();
        ui->AddComponent<engine::GraphicRaycaster>();
        engine::GameObject* es = ui->CreateChild("EventSystem");
        es->AddComponent<engine::EventSystem>();
        es->AddComponent<engine::PointerInputModule>();
        engine::RectTransform* content = nullptr;
        Ui::Overlay(
            *ui, "Folk", content, [] {}, "Folk");
        float y = 16;
        for (int section = 0; section < 4; ++section) {
            Ui::Eyebrow(content->Object(), fmt::format("Ansatte på prosjekt {}", section + 1), y);
            for (int row = 0; row < 4; ++row) {
                engine::RectTransform* card = Ui::Card(content->Object(), 16, y, 357, 62);
                Ui::Text(card->Object(), fmt::format("Kari Nordmann {}", row), 16,
                         engine::TextAnchor::UpperLeft, Ui::Ink, 62, 11, 200, 22, true);
                Ui::Text(card->Object(), "Prosjektleder · bas på Linbakken 15", 12,
                         engine::TextAnchor::UpperLeft, Ui::Dim, 62, 35, 280, 18, false)
                    ->Font = app::Kit::Of(*ui).Fonts().Mono();
                y += 70;
            }
        }
        Ui::Button(content->Object(), "Inviter ansatt", 16, y, 357, 50, Ui::Timber, Ui::Ground, [] {});
        Ui::Height(*content, y + 74);
        for (int i = 0; i < 3; ++i)
            Step();  // lay out and rasterise once
    }
    ~Sheet() {
        world.reset();
        backend.reset();
        gl.reset();
    }
    void Step() {
        world->Step(1.0f / 60);
        backend->DrawFrame(*world);
        platform.Input.EndFrame();
    }
};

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
