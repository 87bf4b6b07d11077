#include "app/screens/drawing/drawing_shapes.h"

#include "app/screens/kit/kit.h"
#include "engine/scene/game_object.h"
#include "engine/ui/button.h"
#include "engine/ui/rect_transform.h"

namespace tommerly::app {

engine::RectTransform* DrawingShapes::Span(Kit& kit, engine::GameObject& parent, std::string name, float from,
                                           float to, float inset, float y, float h, glm::vec4 fill) {
    engine::RectTransform* rt = kit.Block(parent, std::move(name), {0, 0, 0, 0}, fill);
    rt->AnchorMin = {from, 1};
    rt->AnchorMax = {to, 1};
    rt->Pivot = {0.5f, 1};
    rt->SetOffsets({inset, -y - h}, {-inset, -y});
    return rt;
}

void DrawingShapes::OnTap(engine::GameObject& o, std::function<void()> f) {
    o.AddComponent<engine::Button>()->OnClick.Add(std::move(f));
}

}  // namespace tommerly::app
