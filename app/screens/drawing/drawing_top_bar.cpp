#include "app/screens/drawing/drawing_top_bar.h"

#include "app/screens/drawing/drawing_shapes.h"
#include "app/screens/kit/kit.h"
#include "core/common/unicode.h"
#include "engine/scene/game_object.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"

namespace tommerly::app {

using engine::GameObject;
using engine::TextAnchor;

void DrawingTopBar::Build(Kit& kit, GameObject& ui, std::function<void()> back, std::function<void()> people,
                          std::function<void()> model) {
    GameObject& top = kit.Block(ui, "Top", Place::Across(0, 56), palette::Ground)->Object();
    // A chip: a Line rectangle round a Panel fill with a centred bold label, larger for a sign than a word.
    auto chip = [&](const std::string& label, const Place& at, std::function<void()> onTap) {
        engine::RectTransform* c = kit.Framed(top, "Chip " + label, at, palette::Line, palette::Panel, 1);
        const float size = core::Unicode::ToUtf16(label).size() < 3 ? 17.0f : 13.0f;
        kit.Text(c->Object(), label, Place::Fill(),
                 {.Size = size, .Bold = true, .Color = palette::Ink, .Align = TextAnchor::MiddleCenter});
        DrawingShapes::OnTap(c->Object(), std::move(onTap));
        return &c->Object();
    };
    chip("\u2039", {12, 13, 38, 30}, std::move(back));
    _title = kit.Text(
        top, "", {60, 13, 270, 30},
        {.Size = 13, .Bold = true, .Color = palette::Dim, .Align = TextAnchor::MiddleCenter, .Wrap = false});
    _people = chip("Folk", {334, 13, 44, 30}, std::move(people));
    _model = chip("Modell", {272, 13, 56, 30}, std::move(model));
    _model->SetActive(false);
}

void DrawingTopBar::SetModelVisible(bool on) {
    if (GameObject* model = _model.Get()) model->SetActive(on);
}

void DrawingTopBar::SetTitle(const std::string& title) {
    if (engine::Text* t = _title.Get()) t->Content = title;
}

void DrawingTopBar::SetPeopleVisible(bool on) {
    if (GameObject* people = _people.Get()) people->SetActive(on);
}

}  // namespace tommerly::app
