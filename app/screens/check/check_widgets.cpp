/*
 * Builds the check screen's labels, panels and buttons as child objects of a given parent, and
 * updates them later without needless writes. Corner-placed pieces go through one placement helper
 * that turns a box into an anchor point, a position and a size, while panels and outlines stretch
 * between two anchors. A button is a coloured block with optional edge strips, a caption that
 * ignores touches and a click handler. The functions keep no state of their own: they return
 * pointers into the scene, which the caller keeps and passes back to the update helpers, where
 * null is accepted.
 */
#include "app/screens/check/check_widgets.h"

#include "app/screens/kit/kit.h"
#include "engine/scene/game_object.h"
#include "engine/scene/world.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"

namespace tommerly::app {

using engine::GameObject;
using engine::RectTransform;

namespace {

constexpr float OutlineWidth = 1.5f;

// Anchor points are fractions of the parent with y growing upward, so a top corner has y = 1 and a
// box below it needs a negative Y.
glm::vec2 PointOf(CheckWidgets::Anchor a) {
    switch (a) {
        case CheckWidgets::Anchor::TopLeft:
            return {0, 1};
        case CheckWidgets::Anchor::TopRight:
            return {1, 1};
        case CheckWidgets::Anchor::Centre:
            return {0.5f, 0.5f};
        case CheckWidgets::Anchor::BottomRight:
            return {1, 0};
    }
    // Reached only by a value outside the enum; it is then treated as the top left corner.
    return {0, 1};
}

// Reuses a rectangle the object already has and adds one otherwise. For example, Right(-12, -8,
// 44, 30) anchors at (1, 1), 12 units in from the right and 8 down, with size 44 by 30.
RectTransform* PlaceBox(GameObject& o, CheckWidgets::Box b) {
    auto* rt = o.GetComponent<RectTransform>();
    if (!rt) rt = o.AddComponent<RectTransform>();
    rt->AnchorAt(PointOf(b.At));
    rt->AnchoredPosition = {b.X, b.Y};
    rt->SizeDelta = {b.W, b.H};
    return rt;
}

// Four thin edges inside the rectangle: an outline that shows whatever the fill, a transparent one too.
void Frame(GameObject& parent, glm::vec4 colour) {
    GameObject* frame = parent.CreateChild("Outline");
    frame->AddComponent<RectTransform>()->Stretch();
    const struct {
        glm::vec2 Min, Max, OffMin, OffMax;
    } edges[] = {
        {{0, 1}, {1, 1}, {0, -OutlineWidth}, {0, 0}},  // top
        {{0, 0}, {1, 0}, {0, 0}, {0, OutlineWidth}},   // bottom
        {{0, 0}, {0, 1}, {0, 0}, {OutlineWidth, 0}},   // left
        {{1, 0}, {1, 1}, {-OutlineWidth, 0}, {0, 0}},  // right
    };
    // Each strip has both anchors on one side of the parent, so it follows that side when the
    // parent is resized. The top strip runs from y = -1.5 to 0 relative to the upper edge and so
    // stays inside.
    for (const auto& e : edges) {
        RectTransform* rt = CheckWidgets::Panel(*frame, "Edge", e.Min, e.Max, e.OffMin, e.OffMax, colour);
        // The strips lie over the block, so they must not take touches meant for it.
        rt->Object().GetComponent<engine::Image>()->RaycastTarget = false;
    }
}

}  // namespace

engine::Text* CheckWidgets::Label(GameObject& parent, std::string_view s, Box box, const LabelStyle& style) {
    GameObject* o = parent.CreateChild("Label");
    PlaceBox(*o, box);
    auto* t = o->AddComponent<engine::Text>();
    // Copies the characters, so the view passed in need not outlive the call.
    t->Content = std::string(s);
    t->Font = Kit::Of(parent).Fonts().Body();
    t->FontSize = style.Size;
    t->Style = style.Bold ? engine::FontStyle::Bold : engine::FontStyle::Normal;
    t->Alignment = style.Align;
    t->Color = style.Colour;
    t->HorizontalOverflow =
        style.Wrap ? engine::HorizontalWrapMode::Wrap : engine::HorizontalWrapMode::Overflow;
    // Text taller than its box runs past it instead of being cut, which also holds for wrapped
    // labels.
    t->VerticalOverflow = engine::VerticalWrapMode::Overflow;
    t->RaycastTarget = false;
    return t;
}

// Replaces the box the label was made with. With sides = 10 in a parent 200 units wide, the text
// gets 180.
void CheckWidgets::Inset(engine::Text* t, float sides) {
    RectTransform* rt = t->Rect();
    rt->AnchorMin = {0, 0};
    rt->AnchorMax = {1, 1};
    rt->SetOffsets({sides, 0}, {-sides, 0});
}

RectTransform* CheckWidgets::Panel(GameObject& parent, const std::string& name, glm::vec2 anchorMin,
                                   glm::vec2 anchorMax, glm::vec2 offsetMin, glm::vec2 offsetMax,
                                   glm::vec4 colour) {
    GameObject* o = parent.CreateChild(name);
    auto* rt = o->AddComponent<RectTransform>();
    rt->AnchorMin = anchorMin;
    rt->AnchorMax = anchorMax;
    rt->Pivot = {0.5f, 0.5f};
    // Offsets are measured from the anchors, so the anchors are set first.
    rt->SetOffsets(offsetMin, offsetMax);
    o->AddComponent<engine::Image>()->Color = colour;
    return rt;
}

RectTransform* CheckWidgets::Block(GameObject& parent, const std::string& name, Box box, glm::vec4 colour) {
    GameObject* o = parent.CreateChild(name);
    RectTransform* rt = PlaceBox(*o, box);
    o->AddComponent<engine::Image>()->Color = colour;
    return rt;
}

CheckWidgets::ButtonParts CheckWidgets::Button(GameObject& parent, std::string_view label, Box box,
                                               glm::vec4 fill, glm::vec4 ink,
                                               std::optional<glm::vec4> outline,
                                               std::function<void()> onClick, float captionSize) {
    ButtonParts parts;
    parts.Rect = Block(parent, "Button " + std::string(label), box, fill);
    // The outline, the caption and the click behaviour all hang on the block's own object, so
    // hiding or moving that object takes the whole button along.
    GameObject& o = parts.Rect->Object();
    if (outline) Frame(o, *outline);
    GameObject* caption = o.CreateChild("Label");
    caption->AddComponent<RectTransform>()->Stretch();
    parts.Caption = caption->AddComponent<engine::Text>();
    parts.Caption->Content = std::string(label);
    parts.Caption->Font = Kit::Of(parent).Fonts().Body();
    parts.Caption->FontSize = captionSize;
    parts.Caption->Style = engine::FontStyle::Bold;
    parts.Caption->Alignment = engine::TextAnchor::MiddleCenter;
    parts.Caption->Color = ink;
    parts.Caption->HorizontalOverflow = engine::HorizontalWrapMode::Overflow;
    parts.Caption->VerticalOverflow = engine::VerticalWrapMode::Overflow;
    parts.Caption->RaycastTarget = false;
    parts.Behaviour = o.AddComponent<engine::Button>();
    // An empty function is not registered; the caller can still add a handler through the returned
    // Behaviour.
    if (onClick) parts.Behaviour->OnClick.Add(std::move(onClick));
    return parts;
}

void CheckWidgets::SetText(engine::Text* t, std::string_view s) {
    if (t && t->Content != s) t->Content.assign(s);
}

// The colour is written even when the text is unchanged, so a label can change colour alone.
void CheckWidgets::SetText(engine::Text* t, std::string_view s, glm::vec4 colour) {
    SetText(t, s);
    if (t) t->Color = colour;
}

void CheckWidgets::Show(GameObject* o, bool on) {
    if (o && o->ActiveSelf() != on) o->SetActive(on);
}

// Reads the object's own switch, the same one Show compares, and counts null as not showing.
bool CheckWidgets::Showing(const GameObject* o) {
    return o && o->ActiveSelf();
}

}  // namespace tommerly::app
