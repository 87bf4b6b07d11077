#include "app/screens/drawing/tool_card.h"

#include "app/screens/drawing/drawing_shapes.h"
#include "app/screens/kit/kit.h"
#include "engine/scene/game_object.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"

namespace tommerly::app {

using engine::TextAnchor;

ToolCard ToolCard::Build(Kit& kit, engine::GameObject& ui, const std::string& name, const TextStyle& text,
                         Action back, Action go) {
    // Across the bottom, 12 in from each side, from 12 to 168 above the bottom edge: a Timber frame 1.5 wide
    // round a Ground fill.
    engine::RectTransform* card =
        kit.Framed(ui, name, Place::AcrossBottom(12, 156, 12, 12), palette::Timber, palette::Ground, 1.5f);
    engine::GameObject& root = card->Object();
    root.SetActive(false);
    ToolCard out;
    out.Root = &root;
    out.Text = kit.Text(root, "", Place::Across(16, 76, 16, 16), text);

    engine::RectTransform* left =
        DrawingShapes::Span(kit, root, std::move(back.Name), 0.04f, 0.46f, 0, 98, 46, palette::Line);
    kit.Block(left->Object(), "bg", Place::Fill(1, 1, 1, 1), palette::Panel);
    kit.Text(left->Object(), back.Label, Place::Fill(),
             {.Size = 14, .Bold = true, .Color = palette::Dim, .Align = TextAnchor::MiddleCenter});
    DrawingShapes::OnTap(left->Object(), std::move(back.OnTap));

    engine::RectTransform* right =
        DrawingShapes::Span(kit, root, std::move(go.Name), 0.5f, 0.96f, 0, 98, 46, palette::Timber);
    kit.Text(right->Object(), go.Label, Place::Fill(),
             {.Size = 14, .Bold = true, .Color = palette::OnTimber, .Align = TextAnchor::MiddleCenter});
    DrawingShapes::OnTap(right->Object(), std::move(go.OnTap));
    return out;
}

}  // namespace tommerly::app
