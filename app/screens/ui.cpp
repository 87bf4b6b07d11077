/*
 * Forwards builder calls to the kit found through the parent, packing loose coordinates into a
 * Place and sizes and colours into a style. It keeps no state between calls. Height writes to the
 * rectangle directly, Eyebrow also moves the caller's running y, and Overlay unpacks a built Sheet
 * into plain pointers.
 */
#include "app/screens/ui.h"

#include "app/screens/kit/kit.h"
#include "app/screens/kit/sheet.h"
#include "engine/scene/game_object.h"
#include "engine/ui/rect_transform.h"

namespace tommerly::app {

using engine::GameObject;
using engine::RectTransform;

std::string Ui::Spaced(std::string_view s) {
    return Kit::Spaced(s);
}

RectTransform* Ui::Block(GameObject& parent, const std::string& name, float x, float y, float w, float h,
                         glm::vec4 c) {
    return Kit::Of(parent).Block(parent, name, {x, y, w, h}, c);
}

RectTransform* Ui::Stretch(GameObject& parent, const std::string& name, glm::vec4 c) {
    return Kit::Of(parent).Block(parent, name, Place::Fill(), c);
}

engine::Text* Ui::Text(GameObject& parent, std::string_view s, float size, engine::TextAnchor anchor,
                       glm::vec4 c, float x, float y, float w, float h, bool bold) {
    return Kit::Of(parent).Text(parent, s, {x, y, w, h},
                                {.Size = size, .Bold = bold, .Color = c, .Align = anchor});
}

void Ui::Height(RectTransform& content, float h) {
    content.SizeDelta.y = h;
}

// The label is placed from the incoming y before the caller's variable moves on: 100 on entry is
// 130 afterwards, where the next block can start.
void Ui::Eyebrow(GameObject& parent, std::string_view s, float& y) {
    Kit::Of(parent).Eyebrow(parent, s, y);
    y += 30;
}

RectTransform* Ui::Card(GameObject& parent, float x, float y, float w, float h) {
    return Kit::Of(parent).Card(parent, {x, y, w, h});
}

RectTransform* Ui::Button(GameObject& parent, std::string_view label, float x, float y, float w, float h,
                          glm::vec4 fill, glm::vec4 ink, std::function<void()> onClick) {
    return Kit::Of(parent).Button(parent, label, {x, y, w, h}, {.Fill = fill, .Ink = ink},
                                  std::move(onClick));
}

GameObject* Ui::Overlay(GameObject& canvas, const std::string& name, RectTransform*& content,
                        std::function<void()> back, std::string_view title) {
    // The longer overload needs a place to put the title text, which callers of this one do not
    // receive.
    engine::Text* ignored = nullptr;
    return Overlay(canvas, name, content, std::move(back), title, ignored);
}

GameObject* Ui::Overlay(GameObject& canvas, const std::string& name, RectTransform*& content,
                        std::function<void()> back, std::string_view title, engine::Text*& titleText) {
    // The back handler is moved into the sheet and must not be used here afterwards. The Sheet
    // value ends with this call, while the pointers handed out refer to objects built in the
    // canvas.
    const Sheet sheet = Sheet::Build(Kit::Of(canvas), canvas, name, title, std::move(back));
    content = sheet.Content.Get();
    titleText = sheet.Title.Get();
    return sheet.Root.Get();
}

void Ui::Clear(GameObject& t) {
    Kit::Clear(t);
}

}  // namespace tommerly::app
