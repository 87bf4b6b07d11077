#pragma once

#include <glm/glm.hpp>

#include <functional>
#include <string>
#include <string_view>

#include "app/screens/palette.h"
#include "engine/ui/text.h"

namespace tommerly::engine {
class GameObject;
class RectTransform;
}  // namespace tommerly::engine

namespace tommerly::app {

// The shared builders of the screens in their first form, on the screen canvas (390 × 844 reference units):
// each is one call to the kit of the parent's canvas (`Kit::Of`), which new screen code uses directly. A
// rectangle or text placed at (x, y) with size (w, h) is anchored, with its pivot, at the parent's top-left
// corner; x grows to the right and y downward. Everything made is parented under the given parent with an
// identity pose.
class Ui {
  public:
    static constexpr glm::vec4 Ground = palette::Ground;
    static constexpr glm::vec4 Panel = palette::Panel;
    static constexpr glm::vec4 Line = palette::Line;
    static constexpr glm::vec4 Ink = palette::Ink;
    static constexpr glm::vec4 Dim = palette::Dim;
    static constexpr glm::vec4 Timber = palette::Timber;

    // An image called `name` filled with `c`, at (x, y), w × h.
    static engine::RectTransform* Block(engine::GameObject& parent, const std::string& name, float x, float y,
                                        float w, float h, glm::vec4 c);
    // An image called `name` filled with `c`, filling the parent.
    static engine::RectTransform* Stretch(engine::GameObject& parent, const std::string& name, glm::vec4 c);
    // A label "Text" in the Display face: wraps horizontally, may overflow vertically, takes no touches.
    static engine::Text* Text(engine::GameObject& parent, std::string_view s, float size,
                              engine::TextAnchor anchor, glm::vec4 c, float x, float y, float w, float h,
                              bool bold);
    // Sets a stretched content rectangle's height (its width follows the parent).
    static void Height(engine::RectTransform& content, float h);
    // A section label at the running y (upper case, letter-spaced, bottom-left, Dim); y then grows by 30.
    static void Eyebrow(engine::GameObject& parent, std::string_view s, float& y);
    // A Panel-filled card with a one-unit Line border; returns the outer rectangle.
    static engine::RectTransform* Card(engine::GameObject& parent, float x, float y, float w, float h);
    // A filled block "Button <label>" with a centred bold label of size 14 that runs `onClick`.
    static engine::RectTransform* Button(engine::GameObject& parent, std::string_view label, float x, float y,
                                         float w, float h, glm::vec4 fill, glm::vec4 ink,
                                         std::function<void()> onClick);
    // The full-screen sheet (`Sheet::Build`): a top bar with "‹ Tilbake" (runs `back` when given) and the
    // title, over a clipped vertical scroll view whose content (900 high to start with) is handed back in
    // `content`.
    static engine::GameObject* Overlay(engine::GameObject& canvas, const std::string& name,
                                       engine::RectTransform*& content, std::function<void()> back,
                                       std::string_view title);
    static engine::GameObject* Overlay(engine::GameObject& canvas, const std::string& name,
                                       engine::RectTransform*& content, std::function<void()> back,
                                       std::string_view title, engine::Text*& titleText);
    // Takes every child of `t` out at once, last child first, and destroys it (`Kit::Clear`).
    static void Clear(engine::GameObject& t);

    // The eyebrow's text: upper case by invariant rules, one space between every two characters.
    static std::string Spaced(std::string_view s);
};

}  // namespace tommerly::app
