/*
 * Builds a fixed sheet of cards and labels in a world of its own and draws it on demand. The
 * constructor picks the backend, lays out the content and runs a few frames, so callers start
 * measuring on a sheet already drawn. Step then repeats the same frame.
 */
#include "bench/support/text_sheet.h"

#include <fmt/format.h>

#include <string>

#include "app/screens/kit/kit.h"
#include "app/screens/ui.h"
#include "engine/platform/gl_context.h"
#include "engine/render/gl_backend.h"
#include "engine/render/null_backend.h"
#include "engine/scene/game_object.h"
#include "engine/ui/canvas.h"
#include "engine/ui/event_system.h"
#include "engine/ui/graphic_raycaster.h"
#include "engine/ui/rect_transform.h"

namespace tommerly::bench {

using app::Ui;

TextSheet::TextSheet(bool withGl) {
    platform.Log.SetPrinting(false);
    platform.PackageFolder = TOMMERLY_ASSETS_DIR;
    platform.Screen.Width = Width;
    platform.Screen.Height = Height;
    std::string error;
    // gl stays null when GL was not asked for or no context could be made, and that alone selects
    // the null backend below.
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
    // Set by Overlay; the rows are then added to the object it points to.
    engine::RectTransform* content = nullptr;
    Ui::Overlay(
        *ui, "Folk", content, [] {}, "Folk");
    float y = 16;
    for (int section = 0; section < 4; ++section) {
        Ui::Eyebrow(content->Object(), fmt::format("Ansatte på prosjekt {}", section + 1), y);
        for (int row = 0; row < 4; ++row) {
            engine::RectTransform* card = Ui::Card(content->Object(), 16, y, 357, 62);
            Ui::Text(card->Object(), fmt::format("Kari Nordmann {}", row), 16, engine::TextAnchor::UpperLeft,
                     Ui::Ink, 62, 11, 200, 22, true);
            Ui::Text(card->Object(), "Prosjektleder · bas på Linbakken 15", 12, engine::TextAnchor::UpperLeft,
                     Ui::Dim, 62, 35, 280, 18, false)
                ->Font = app::Kit::Of(*ui).Fonts().Mono();
            // Cards are 62 high, so a step of 70 leaves a gap of 8.
            y += 70;
        }
    }
    Ui::Button(content->Object(), "Inviter ansatt", 16, y, 357, 50, Ui::Timber, Ui::Ground, [] {});
    // The button is 50 high, which leaves 24 free beneath it.
    Ui::Height(*content, y + 74);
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
