#include "app/screens/drawing/placement_prompt.h"

#include <string>

#include "app/screens/drawing/drawing_shapes.h"
#include "app/screens/kit/kit.h"
#include "engine/scene/game_object.h"
#include "engine/ui/modal_layer.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"

namespace tommerly::app {

using engine::GameObject;
using engine::RectTransform;
using engine::TextAnchor;

void PlacementPrompt::Build(Kit& kit, GameObject& ui, std::function<void()> scan,
                            std::function<void()> twoPoints) {
    engine::ModalLayer* prompt = kit.Modal(ui, "Prompt");
    _layer = prompt;
    GameObject& sheet = kit.Block(prompt->Object(), "Sheet", {0, 514, 390, 330}, palette::Ground)->Object();
    kit.Block(sheet, "hair", Place::Across(0, 1), palette::Line);
    kit.Text(sheet, "Plasser tegningen på bygget", {20, 22, 350, 26},
             {.Size = 19, .Bold = true, .Color = palette::Ink});
    kit.Text(sheet, "Den skal lande der bygget faktisk står. Størrelsen endres aldri.", {20, 52, 350, 36},
             {.Size = 13, .Color = palette::Dim});
    auto option = [&](const std::string& name, const Place& at, const std::string& title, float descY,
                      const std::string& description) {
        RectTransform* card = kit.Framed(sheet, name, at, palette::Line, palette::Panel, 1);
        kit.Text(card->Object(), title, {14, 12, 180, 22}, {.Size = 16, .Bold = true, .Color = palette::Ink});
        kit.Text(card->Object(), description, {14, descY, 330, 40}, {.Size = 12, .Color = palette::Dim});
        return &card->Object();
    };
    GameObject* scanCard = option("Scan", {16, 96, 358, 92}, "Skann omgivelsene", 40,
                                  "Sikt på bunnsvillen og la appen finne plasseringen selv.");
    RectTransform* badge = kit.Block(*scanCard, "Badge", {200, 12, 78, 20}, palette::Timber);
    kit.Text(badge->Object(), "ANBEFALT", Place::Fill(),
             {.Size = 9, .Bold = true, .Color = palette::OnTimber, .Align = TextAnchor::MiddleCenter});
    DrawingShapes::OnTap(*scanCard, std::move(scan));
    GameObject* points = option("Points", {16, 200, 358, 86}, "Sett 2 punkter", 38,
                                "Velg to hjørner selv. Virker overalt, men krever at du står i begge.");
    DrawingShapes::OnTap(*points, std::move(twoPoints));
}

void PlacementPrompt::Show() {
    if (engine::ModalLayer* p = _layer.Get()) p->Show();
}

void PlacementPrompt::Hide() {
    if (engine::ModalLayer* p = _layer.Get()) p->Close();
}

bool PlacementPrompt::Showing() const {
    return _layer && _layer->IsShown();
}

}  // namespace tommerly::app
