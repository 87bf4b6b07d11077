#include "bench/support/text_sheet.h"

#include <fmt/format.h>

#include <string>

#include "app/screens/kit/kit.h"
#include "app/screens/kit/sheet.h"
#include "engine/platform/gl_context.h"
#include "engine/render/gl_backend.h"
#include "engine/render/null_backend.h"
#include "engine/scene/game_object.h"
#include "engine/ui/canvas.h"
#include "engine/ui/event_system.h"
#include "engine/ui/graphic_raycaster.h"
#include "engine/ui/rect_transform.h"

namespace tommerly::bench {

using app::Kit;
using app::Place;
namespace palette = app::palette;

TextSheet::TextSheet(bool withGl) {
    platform.Log.SetPrinting(false);
    platform.PackageFolder = TOMMERLY_ASSETS_DIR;
    platform.Screen.Width = Width;
    platform.Screen.Height = Height;
    std::string error;
    if (withGl) gl = engine::GlContext::CreateOffscreen(Width, Height, error);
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
    Kit& kit = Kit::Of(*ui);
    engine::RectTransform* content = app::Sheet::Build(kit, *ui, "Folk", "Folk", [] {}).Content.Get();
    float y = 16;
    for (int section = 0; section < 4; ++section) {
        kit.Eyebrow(content->Object(), fmt::format("Ansatte på prosjekt {}", section + 1), y);
        y += 30;
        for (int row = 0; row < 4; ++row) {
            engine::RectTransform* card = kit.Card(content->Object(), {16, y, 357, 62});
            kit.Text(
                card->Object(), fmt::format("Kari Nordmann {}", row), {62, 11, 200, 22},
                {.Size = 16, .Bold = true, .Color = palette::Ink, .Align = engine::TextAnchor::UpperLeft});
            kit.Text(
                   card->Object(), "Prosjektleder · bas på Linbakken 15", {62, 35, 280, 18},
                   {.Size = 12, .Bold = false, .Color = palette::Dim, .Align = engine::TextAnchor::UpperLeft})
                ->Font = kit.Fonts().Mono();
            y += 70;
        }
    }
    kit.Button(content->Object(), "Inviter ansatt", {16, y, 357, 50},
               {.Fill = palette::Timber, .Ink = palette::Ground}, [] {});
    content->SizeDelta.y = y + 74;
    for (int i = 0; i < 3; ++i)
        Step();  // lay out and rasterise once
}

TextSheet::~TextSheet() {
    // The world goes first and the context last, so the context still exists while the backend is
    // torn down.
    world.reset();
    backend.reset();
    gl.reset();
}

void TextSheet::Step() {
    // A fixed time step, so each frame advances the world equally however long it took to draw.
    // Input is closed last, after the update has had its chance to read it.
    world->Step(1.0f / 60);
    backend->DrawFrame(*world);
    platform.Input.EndFrame();
}

}  // namespace tommerly::bench
