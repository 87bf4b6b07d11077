#include "app/screens/drawing/drawing_dock.h"

#include "app/screens/drawing/drawing_shapes.h"
#include "app/screens/kit/kit.h"
#include "engine/scene/game_object.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"

namespace tommerly::app {

using engine::GameObject;
using engine::RectTransform;
using engine::TextAnchor;

void DrawingDock::Build(Kit& kit, GameObject& ui, Actions actions) {
    GameObject& dock = kit.Block(ui, "Dock", Place::AcrossBottom(0, 92), palette::Ground)->Object();
    _dock = &dock;
    kit.Block(dock, "hair", Place::Across(0, 1), palette::Line);
    auto button = [&](const std::string& label, std::function<void()> onTap) {
        RectTransform* b = DrawingShapes::Span(kit, dock, label, 0, 0.19f, 4, 16, 56, palette::Invisible);
        kit.Text(b->Object(), label, Place::Fill(),
                 {.Size = 12, .Bold = true, .Color = palette::Dim, .Align = TextAnchor::MiddleCenter});
        DrawingShapes::OnTap(b->Object(), std::move(onTap));
        return &b->Object();
    };
    _lag = button("Lag", std::move(actions.Layers));
    _mal = button("Mål", std::move(actions.Measure));
    _sjekk = button("Sjekk", std::move(actions.Sjekk));
    RectTransform* ar = DrawingShapes::Span(kit, dock, "Ar", 0.6f, 0.98f, 4, 16, 56, palette::Timber);
    kit.Text(ar->Object(), "Åpne i AR", Place::Fill(),
             {.Size = 14, .Bold = true, .Color = palette::OnTimber, .Align = TextAnchor::MiddleCenter});
    DrawingShapes::OnTap(ar->Object(), std::move(actions.OpenInAr));
    SetSjekk(true);
}

void DrawingDock::SetShown(bool on) {
    if (GameObject* dock = _dock.Get()) dock->SetActive(on);
}

void DrawingDock::SetSjekk(bool on) {
    auto span = [](const engine::WeakRef<GameObject>& b, float from, float to) {
        if (!b) return;
        auto* rt = b->GetComponent<RectTransform>();
        rt->AnchorMin.x = from;
        rt->AnchorMax.x = to;
    };
    if (on) {
        span(_lag, 0, WithSjekk[0]);
        span(_mal, WithSjekk[0], WithSjekk[1]);
        span(_sjekk, WithSjekk[1], WithSjekk[2]);
    } else {
        span(_lag, 0, WithoutSjekk[0]);
        span(_mal, WithoutSjekk[0], WithoutSjekk[1]);
    }
    if (GameObject* sjekk = _sjekk.Get()) sjekk->SetActive(on);
}

}  // namespace tommerly::app
