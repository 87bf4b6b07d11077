#include "app/screens/features/feature_look.h"

#include "app/screens/typo.h"
#include "engine/scene/game_object.h"
#include "engine/scene/world.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"

namespace tommerly::app {

using engine::GameObject;
using engine::RectTransform;

namespace {

engine::TextAnchor AlignOf(const LabelFlags& f) {
    if (f.Middle)
        return f.Right    ? engine::TextAnchor::MiddleRight
               : f.Centre ? engine::TextAnchor::MiddleCenter
                          : engine::TextAnchor::MiddleLeft;
    return f.Right    ? engine::TextAnchor::UpperRight
           : f.Centre ? engine::TextAnchor::UpperCenter
                      : engine::TextAnchor::UpperLeft;
}

engine::Text* Write(RectTransform& rt, std::string_view s, float size, glm::vec4 colour,
                    const LabelFlags& f) {
    GameObject& o = rt.Object();
    auto* t = o.AddComponent<engine::Text>();
    t->Content = std::string(s);
    t->Font = Typo::Body(o.GetWorld().GetPlatform());
    t->FontSize = size;
    t->Style = f.Bold ? engine::FontStyle::Bold : engine::FontStyle::Normal;
    t->Alignment = AlignOf(f);
    t->Color = colour;
    t->HorizontalOverflow = f.Wrap ? engine::HorizontalWrapMode::Wrap : engine::HorizontalWrapMode::Overflow;
    t->VerticalOverflow = engine::VerticalWrapMode::Overflow;
    t->RaycastTarget = false;
    return t;
}

}  // namespace

engine::Text* FeatureLook::Label(GameObject& parent, std::string_view s, float x, float y, float w, float h,
                                 float size, glm::vec4 colour, LabelFlags flags) {
    auto* rt = parent.CreateChild("Label")->AddComponent<RectTransform>();
    if (flags.Right) {
        rt->AnchorAt({1, 1});
        rt->AnchoredPosition = {-x, -y};
    } else if (flags.Centre) {
        rt->AnchorAt({0.5f, 1});
        rt->AnchoredPosition = {0, -y};
    } else {
        rt->AnchorAt({0, 1});
        rt->AnchoredPosition = {x, -y};
    }
    rt->SizeDelta = {w, h};
    return Write(*rt, s, size, colour, flags);
}

engine::Text* FeatureLook::Fill(GameObject& parent, std::string_view s, float size, glm::vec4 colour,
                                LabelFlags flags) {
    auto* rt = parent.CreateChild("Label")->AddComponent<RectTransform>();
    rt->Stretch();
    return Write(*rt, s, size, colour, flags);
}

RectTransform* FeatureLook::Panel(GameObject& parent, const std::string& name, float x, float y, float w,
                                  float h, glm::vec4 fill) {
    auto* rt = parent.CreateChild(name)->AddComponent<RectTransform>();
    rt->AnchorAt({0, 1});
    rt->AnchoredPosition = {x, -y};
    rt->SizeDelta = {w, h};
    rt->Object().AddComponent<engine::Image>()->Color = fill;
    return rt;
}

RectTransform* FeatureLook::Row(GameObject& parent, float& y, float h, std::function<void()> onTap,
                                glm::vec4 fill) {
    auto* row = parent.CreateChild("Row")->AddComponent<RectTransform>();
    row->AnchorMin = {0, 1};
    row->AnchorMax = {1, 1};
    row->Pivot = {0.5f, 1};
    row->SetOffsets({0, -y - h}, {0, -y});
    row->Object().AddComponent<engine::Image>()->Color = fill;
    auto* sep = row->Object().CreateChild("Sep")->AddComponent<RectTransform>();
    sep->AnchorMin = {0, 0};
    sep->AnchorMax = {1, 0};
    sep->Pivot = {0.5f, 0};
    sep->SetOffsets({16, 0}, {-16, 1});
    sep->Object().AddComponent<engine::Image>()->Color = Line;
    if (onTap) row->Object().AddComponent<engine::Button>()->OnClick.Add(std::move(onTap));
    y += h;
    return row;
}

RectTransform* FeatureLook::ButtonRow(GameObject& parent, std::string_view label, float x, float y, float w,
                                      float h, glm::vec4 fill, glm::vec4 ink, float size,
                                      std::function<void()> onClick) {
    RectTransform* b = Panel(parent, "Button " + std::string(label), x, y, w, h, fill);
    Fill(b->Object(), label, size, ink, {.Bold = true, .Centre = true, .Middle = true});
    auto* behaviour = b->Object().AddComponent<engine::Button>();
    if (onClick) behaviour->OnClick.Add(std::move(onClick));
    return b;
}

void FeatureLook::Clear(GameObject& parent) {
    engine::World& world = parent.GetWorld();
    while (!parent.Children().empty()) {
        GameObject* c = parent.Children().back().get();
        c->SetActive(false);
        c->GetTransform().SetParent(nullptr);  // out of the child list now; freed at the end of the frame
        world.Destroy(c);
    }
}

}  // namespace tommerly::app
