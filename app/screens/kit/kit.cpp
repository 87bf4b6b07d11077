#include "app/screens/kit/kit.h"

#include "core/common/unicode.h"
#include "engine/platform/platform.h"
#include "engine/scene/game_object.h"
#include "engine/scene/world.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/layout_element.h"
#include "engine/ui/modal_layer.h"
#include "engine/ui/outline.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/scroll_rect.h"
#include "engine/ui/text.h"
#include "engine/ui/toast.h"

namespace tommerly::app {

using engine::GameObject;
using engine::RectTransform;

namespace {

RectTransform* Placed(GameObject& parent, std::string name, const Place& at) {
    GameObject* o = parent.CreateChild(std::move(name));
    auto* rt = o->AddComponent<RectTransform>();
    at.Apply(*rt);
    return rt;
}

// Four edges `width` wide inside the rectangle of `parent`, in "Outline": they take no touches.
void InnerEdges(GameObject& parent, glm::vec4 colour, float width) {
    GameObject* frame = parent.CreateChild("Outline");
    frame->AddComponent<RectTransform>()->Stretch();
    const struct {
        glm::vec2 Min, Max, OffMin, OffMax;
    } edges[] = {
        {{0, 1}, {1, 1}, {0, -width}, {0, 0}},  // top
        {{0, 0}, {1, 0}, {0, 0}, {0, width}},   // bottom
        {{0, 0}, {0, 1}, {0, 0}, {width, 0}},   // left
        {{1, 0}, {1, 1}, {-width, 0}, {0, 0}},  // right
    };
    for (const auto& e : edges) {
        GameObject* edge = frame->CreateChild("Edge");
        auto* rt = edge->AddComponent<RectTransform>();
        rt->AnchorMin = e.Min;
        rt->AnchorMax = e.Max;
        rt->Pivot = {0.5f, 0.5f};
        rt->SetOffsets(e.OffMin, e.OffMax);
        auto* image = edge->AddComponent<engine::Image>();
        image->Color = colour;
        image->RaycastTarget = false;
    }
}

}  // namespace

// A null font set is replaced here, so Fonts() can dereference the pointer without a check.
Kit::Kit(engine::Platform& platform, std::shared_ptr<Typo> fonts, Palette colors)
    : _platform(platform),
      _fonts(fonts ? std::move(fonts) : std::make_shared<Typo>(platform)),
      _colors(colors) {}

// The nearest kit on the way up wins. `top` trails the walk, so for C under B under A with no kit
// it ends at A, which receives the new one. Call it once the node hangs under its canvas, or the
// kit lands on the top of a loose tree.
Kit& Kit::Of(GameObject& node) {
    GameObject* top = &node;
    for (GameObject* o = &node; o; o = o->Parent()) {
        if (auto* kit = o->GetComponent<Kit>()) return *kit;
        top = o;
    }
    // Stays null when the world has no other kit, and the constructor then makes a fresh set.
    std::shared_ptr<Typo> fonts;
    if (const Kit* other = node.GetWorld().FindComponent<Kit>(true)) fonts = other->SharedFonts();
    return *top->AddComponent<Kit>(node.GetWorld().GetPlatform(), std::move(fonts));
}

// Works on UTF-8 bytes: "blå" becomes "BLÅ", whose Å is C3 85, and 85 masked with C0 gives 80, so
// no space splits it and the result is "B L Å". A space in the input gets one on either side, so a
// word gap becomes three wide. Empty input stays empty.
std::string Kit::Spaced(std::string_view s) {
    const std::string upper = core::Unicode::ToUpperInvariant(s);
    std::string out;
    for (size_t i = 0; i < upper.size(); ++i) {
        // A space before every character but the first (continuation bytes belong to their character).
        if (i > 0 && (static_cast<unsigned char>(upper[i]) & 0xC0) != 0x80) out += ' ';
        out += upper[i];
    }
    return out;
}

RectTransform* Kit::Area(GameObject& parent, std::string name, const Place& at) {
    return Placed(parent, std::move(name), at);
}

RectTransform* Kit::Block(GameObject& parent, std::string name, const Place& at, glm::vec4 fill) {
    RectTransform* rt = Placed(parent, std::move(name), at);
    rt->Object().AddComponent<engine::Image>()->Color = fill;
    return rt;
}

engine::Text* Kit::Text(GameObject& parent, std::string_view s, const Place& at, const TextStyle& style,
                        std::string name) {
    RectTransform* rt = Placed(parent, std::move(name), at);
    auto* t = rt->Object().AddComponent<engine::Text>();
    t->Content = std::string(s);
    t->Font = _fonts->For(style.Font);
    t->FontSize = style.Size;
    t->Style = style.Bold ? engine::FontStyle::Bold : engine::FontStyle::Normal;
    t->Alignment = style.Align;
    t->Color = style.Color;
    t->HorizontalOverflow =
        style.Wrap ? engine::HorizontalWrapMode::Wrap : engine::HorizontalWrapMode::Overflow;
    t->VerticalOverflow =
        style.Truncate ? engine::VerticalWrapMode::Truncate : engine::VerticalWrapMode::Overflow;
    t->RichText = style.Rich;
    t->RaycastTarget = false;
    return t;
}

ButtonParts Kit::Button(GameObject& parent, std::string_view label, const Place& at, const ButtonStyle& style,
                        std::function<void()> onClick) {
    RectTransform* b = Block(parent, "Button " + std::string(label), at, style.Fill);
    if (style.Outline && style.OutlineInside) {
        InnerEdges(b->Object(), *style.Outline, style.OutlineWidth);
    } else if (style.Outline) {
        auto* o = b->Object().AddComponent<engine::Outline>();
        o->EffectColor = *style.Outline;
        o->EffectDistance = {style.OutlineWidth, -style.OutlineWidth};
    }
    engine::Text* caption = Text(b->Object(), label, Place::Fill(),
                                 {.Size = style.Size,
                                  .Font = style.Font,
                                  .Bold = style.Bold,
                                  .Color = style.Ink,
                                  .Align = engine::TextAnchor::MiddleCenter,
                                  .Wrap = style.Wrap});
    auto* behaviour = b->Object().AddComponent<engine::Button>();
    if (onClick) behaviour->OnClick.Add(std::move(onClick));
    return {b, caption};
}

RectTransform* Kit::Framed(GameObject& parent, std::string name, const Place& at, glm::vec4 frame,
                           glm::vec4 fill, float inset) {
    RectTransform* outer = Block(parent, std::move(name), at, frame);
    Block(outer->Object(), "bg", Place::Fill(inset, inset, inset, inset), fill);
    return outer;
}

RectTransform* Kit::Card(GameObject& parent, const Place& at) {
    return Framed(parent, "Card", at, _colors.Line, _colors.Panel, 1);
}

engine::Text* Kit::Eyebrow(GameObject& parent, std::string_view s, float y) {
    engine::Text* t = Text(parent, Spaced(s), Place::Column(y, 24),
                           {.Size = 11,
                            .Bold = true,
                            .Color = _colors.Dim,
                            .Align = engine::TextAnchor::LowerLeft,
                            .Wrap = false});
    // The label is 24 high, so an advance of 30 leaves 6 units before the next piece.
    t->Object().AddComponent<engine::LayoutElement>()->Advance = 30;
    return t;
}

engine::InputField* Kit::Field(GameObject& parent, const Place& at, const FieldStyle& style,
                               std::string name) {
    RectTransform* box = Block(parent, std::move(name), at, style.Fill);
    auto* field = box->Object().AddComponent<engine::InputField>();
    field->ContentType = style.Content;
    engine::Text* placeholder = Text(box->Object(), style.Placeholder,
                                     Place::Fill(style.Inset, 0, style.Inset, 0), style.PlaceholderText);
    placeholder->Object().SetName("Placeholder");
    engine::Text* typed = Text(box->Object(), "", Place::Fill(style.Inset, 0, style.Inset, 0), style.Text);
    field->TextComponent = typed;
    field->Placeholder = placeholder;
    return field;
}

engine::ModalLayer* Kit::Modal(GameObject& parent, std::string name, glm::vec4 veil) {
    RectTransform* rt = Block(parent, std::move(name), Place::Fill(), veil);
    // The caller has to activate the object to show the veil.
    rt->Object().SetActive(false);
    return rt->Object().AddComponent<engine::ModalLayer>();
}

engine::Toast* Kit::Toast(GameObject& parent, const Place& at, glm::vec4 fill, const TextStyle& style) {
    RectTransform* panel = Block(parent, "Toast", at, fill);
    // Block makes a fill that takes touches, so this is switched off to let taps reach what lies
    // beneath the message.
    panel->Object().GetComponent<engine::Image>()->RaycastTarget = false;
    engine::Text* label = Text(panel->Object(), "", Place::Fill(), style);
    panel->Object().SetActive(false);
    auto* toast = panel->Object().AddComponent<engine::Toast>();
    toast->Label = label;
    return toast;
}

engine::ScrollRect* Kit::VerticalScroll(engine::GameObject& on, engine::RectTransform* content,
                                        engine::RectTransform* viewport) {
    auto* sr = on.AddComponent<engine::ScrollRect>();
    sr->Content = content;
    sr->Viewport = viewport;
    sr->Horizontal = false;
    sr->Vertical = true;
    sr->MovementType = engine::MovementType::Elastic;
    sr->Elasticity = 0.1f;
    sr->Inertia = true;
    sr->DecelerationRate = 0.135f;
    sr->ScrollSensitivity = 20;
    return sr;
}

void Kit::SetText(engine::Text* t, std::string_view s) {
    if (t && t->Content != s) t->Content.assign(s);
}

void Kit::SetText(engine::Text* t, std::string_view s, glm::vec4 colour) {
    SetText(t, s);
    if (t) t->Color = colour;
}

void Kit::Show(GameObject* o, bool on) {
    if (o && o->ActiveSelf() != on) o->SetActive(on);
}

bool Kit::Showing(const GameObject* o) {
    return o && o->ActiveSelf();
}

void Kit::Clear(GameObject& parent) {
    engine::World& world = parent.GetWorld();
    // Counting down keeps the remaining indices valid as the list shrinks. The size is tested
    // again in case removing one child took others along: with three children, if removing index 2
    // also drops index 1, then 1 is skipped and 0 still goes.
    for (size_t i = parent.Children().size(); i-- > 0;)
        if (i < parent.Children().size()) world.DetachAndDestroy(parent.Children()[i].get());
}

}  // namespace tommerly::app
