#include "app/screens/ui.h"

#include "app/screens/typo.h"
#include "core/common/unicode.h"
#include "engine/platform/platform.h"
#include "engine/render/material.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/shader_registry.h"
#include "engine/scene/game_object.h"
#include "engine/scene/world.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_mask.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/scroll_rect.h"

namespace tommerly::app {

using engine::GameObject;
using engine::RectTransform;

namespace {

std::shared_ptr<const engine::Shader>& UnlitCache() {
    static std::shared_ptr<const engine::Shader> shader;
    return shader;
}

RectTransform* Place(GameObject& o, float x, float y, float w, float h) {
    auto* rt = o.GetComponent<RectTransform>();
    if (!rt) rt = o.AddComponent<RectTransform>();
    rt->AnchorAt({0, 1});
    rt->AnchoredPosition = {x, -y};
    rt->SizeDelta = {w, h};
    return rt;
}

}  // namespace

std::string Ui::Spaced(std::string_view s) {
    const std::string upper = core::Unicode::ToUpperInvariant(s);
    std::string out;
    for (size_t i = 0; i < upper.size(); ++i) {
        // A space before every character but the first (continuation bytes belong to their character).
        if (i > 0 && (static_cast<unsigned char>(upper[i]) & 0xC0) != 0x80) out += ' ';
        out += upper[i];
    }
    return out;
}

RectTransform* Ui::Block(GameObject& parent, const std::string& name, float x, float y, float w, float h,
                         glm::vec4 c) {
    GameObject* o = parent.CreateChild(name);
    RectTransform* rt = Place(*o, x, y, w, h);
    o->AddComponent<engine::Image>()->Color = c;
    return rt;
}

RectTransform* Ui::Stretch(GameObject& parent, const std::string& name, glm::vec4 c) {
    GameObject* o = parent.CreateChild(name);
    auto* rt = o->AddComponent<RectTransform>();
    rt->Stretch();
    o->AddComponent<engine::Image>()->Color = c;
    return rt;
}

engine::Text* Ui::Text(GameObject& parent, std::string_view s, float size, engine::TextAnchor anchor,
                       glm::vec4 c, float x, float y, float w, float h, bool bold) {
    GameObject* o = parent.CreateChild("Text");
    Place(*o, x, y, w, h);
    auto* t = o->AddComponent<engine::Text>();
    t->Content = std::string(s);
    t->Font = Typo::Display(o->GetWorld().GetPlatform());
    t->FontSize = size;
    t->Style = bold ? engine::FontStyle::Bold : engine::FontStyle::Normal;
    t->Alignment = anchor;
    t->Color = c;
    t->HorizontalOverflow = engine::HorizontalWrapMode::Wrap;
    t->VerticalOverflow = engine::VerticalWrapMode::Overflow;
    t->RaycastTarget = false;
    return t;
}

void Ui::Height(RectTransform& content, float h) {
    content.SizeDelta.y = h;
}

void Ui::Eyebrow(GameObject& parent, std::string_view s, float& y) {
    engine::Text* t = Text(parent, Spaced(s), 11, engine::TextAnchor::LowerLeft, Dim, 16, y, 357, 24, true);
    t->HorizontalOverflow = engine::HorizontalWrapMode::Overflow;
    y += 30;
}

RectTransform* Ui::Card(GameObject& parent, float x, float y, float w, float h) {
    RectTransform* card = Block(parent, "Card", x, y, w, h, Line);
    Block(card->Object(), "bg", 1, 1, w - 2, h - 2, Panel);
    return card;
}

RectTransform* Ui::Button(GameObject& parent, std::string_view label, float x, float y, float w, float h,
                          glm::vec4 fill, glm::vec4 ink, std::function<void()> onClick) {
    RectTransform* b = Block(parent, "Button " + std::string(label), x, y, w, h, fill);
    Text(b->Object(), label, 14, engine::TextAnchor::MiddleCenter, ink, 0, 0, w, h, true);
    auto* behaviour = b->Object().AddComponent<engine::Button>();
    if (onClick) behaviour->OnClick.Add(std::move(onClick));
    return b;
}

GameObject* Ui::Overlay(GameObject& canvas, const std::string& name, RectTransform*& content,
                        std::function<void()> back, std::string_view title) {
    engine::Text* ignored = nullptr;
    return Overlay(canvas, name, content, std::move(back), title, ignored);
}

GameObject* Ui::Overlay(GameObject& canvas, const std::string& name, RectTransform*& content,
                        std::function<void()> back, std::string_view title, engine::Text*& titleText) {
    // 1: the sheet over the whole screen.
    GameObject& sheet = Stretch(canvas, name, Ground)->Object();

    // 2: the top bar across the top edge, 56 high.
    GameObject* top = sheet.CreateChild("Top");
    auto* topRect = top->AddComponent<RectTransform>();
    topRect->AnchorMin = {0, 1};
    topRect->AnchorMax = {1, 1};
    topRect->Pivot = {0.5f, 1};
    topRect->AnchoredPosition = {0, 0};
    topRect->SizeDelta = {0, 56};
    top->AddComponent<engine::Image>()->Color = Ground;

    // 3: the hairline along its bottom edge.
    RectTransform* hair = Block(*top, "hair", 0, 55, 0, 1, Line);
    hair->AnchorMax = {1, 1};

    // 4: the back button, invisible but taking touches.
    RectTransform* backRect = Block(*top, "Back", 6, 10, 104, 36, {0, 0, 0, 0.001f});
    Text(backRect->Object(), "\u2039 Tilbake", 15, engine::TextAnchor::MiddleLeft, Timber, 10, 0, 94, 36,
         true);
    auto* backButton = backRect->Object().AddComponent<engine::Button>();
    backButton->OnClick.Add([back = std::move(back)] {
        if (back) back();
    });

    // 5: the title.
    titleText = Text(*top, title, 15, engine::TextAnchor::MiddleCenter, Ink, 110, 10, 170, 36, true);

    // 6: the clipped viewport below the top bar.
    RectTransform* scroll = Stretch(sheet, "Scroll", {0, 0, 0, 0});
    scroll->SetOffsets({0, 0}, {0, -56});
    scroll->Object().AddComponent<engine::RectMask>();

    // 7: the content, across the top edge of the viewport.
    GameObject* contentObject = scroll->Object().CreateChild("Content");
    content = contentObject->AddComponent<RectTransform>();
    content->AnchorMin = {0, 1};
    content->AnchorMax = {1, 1};
    content->Pivot = {0.5f, 1};
    content->AnchoredPosition = {0, 0};
    content->SizeDelta = {0, 900};

    // 8: vertical scrolling only.
    auto* sr = scroll->Object().AddComponent<engine::ScrollRect>();
    sr->Content = content;
    sr->Viewport = scroll;
    sr->Horizontal = false;
    sr->Vertical = true;
    sr->MovementType = engine::MovementType::Elastic;
    sr->Elasticity = 0.1f;
    sr->Inertia = true;
    sr->DecelerationRate = 0.135f;
    sr->ScrollSensitivity = 20;

    // 9: the top bar over scrolled content.
    top->GetTransform().SetAsLastSibling();
    return &sheet;
}

void Ui::Clear(GameObject& t) {
    engine::World& world = t.GetWorld();
    const auto& children = t.Children();
    for (size_t i = children.size(); i-- > 0;) {
        GameObject* c = children[i].get();
        if (c->IsDestroyed()) continue;
        c->SetActive(false);
        world.Destroy(c);
    }
}

void Ui::Paint(GameObject* g, glm::vec4 c) {
    if (!g) return;
    auto* r = g->GetComponent<engine::MeshRenderer>();
    if (!r) return;
    auto& shader = UnlitCache();
    if (!shader) shader = g->GetWorld().GetPlatform().Shaders.Find(engine::shaders::Unlit);
    if (shader) {
        auto m = std::make_shared<engine::Material>("Helper", shader->Name);
        // The unlit shader's colour is the glTF base colour factor.
        m->Color = c;
        m->Vectors["baseColorFactor"] = c;
        r->SetSharedMaterial(std::move(m));
        return;
    }
    if (r->SharedMaterial()) r->OwnMaterial()->Color = c;
}

void Ui::ResetShaderCache() {
    UnlitCache().reset();
}

}  // namespace tommerly::app
