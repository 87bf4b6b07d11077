#pragma once

#include <glm/glm.hpp>

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "engine/ui/text.h"

namespace tommerly::engine {
class Button;
class GameObject;
class RectTransform;
}  // namespace tommerly::engine

namespace tommerly::app {

// The check screen's own primitives: a text label, a panel and a button, placed by a corner of the parent
// and signed offsets from it in reference units (y negative downward from a top corner, upward from the
// centre or a bottom corner). Faces come from the font roles of the canvas's kit.
class CheckWidgets {
  public:
    enum class Anchor { TopLeft, TopRight, Centre, BottomRight };
    struct Box {
        Anchor At = Anchor::TopLeft;
        float X = 0, Y = 0, W = 0, H = 0;
    };
    static Box Left(float x, float y, float w, float h) { return {Anchor::TopLeft, x, y, w, h}; }
    static Box Right(float x, float y, float w, float h) { return {Anchor::TopRight, x, y, w, h}; }
    static Box Centre(float x, float y, float w, float h) { return {Anchor::Centre, x, y, w, h}; }

    struct LabelStyle {
        float Size = 13;
        glm::vec4 Colour{1};
        engine::TextAnchor Align = engine::TextAnchor::MiddleLeft;
        bool Bold = false;
        bool Wrap = false;
    };
    // A label object "Label" in the Body face; it takes no touches.
    static engine::Text* Label(engine::GameObject& parent, std::string_view s, Box box,
                               const LabelStyle& style);

    // Makes a label fill its parent but for `sides` units at the left and the right (a field's text).
    static void Inset(engine::Text* t, float sides);

    // A rectangle called `name` between the anchors (fractions of the parent) with the given offsets.
    static engine::RectTransform* Panel(engine::GameObject& parent, const std::string& name,
                                        glm::vec2 anchorMin, glm::vec2 anchorMax, glm::vec2 offsetMin,
                                        glm::vec2 offsetMax, glm::vec4 colour);
    // A rectangle placed like a label.
    static engine::RectTransform* Block(engine::GameObject& parent, const std::string& name, Box box,
                                        glm::vec4 colour);

    struct ButtonParts {
        engine::RectTransform* Rect = nullptr;
        engine::Button* Behaviour = nullptr;
        engine::Text* Caption = nullptr;
    };
    // A block "Button <label>" filled `fill` with a centred bold caption (size 17 unless given) in `ink`,
    // an outline 1.5 units wide inside its edge when `outline` is given, and a click that runs `onClick`.
    static ButtonParts Button(engine::GameObject& parent, std::string_view label, Box box, glm::vec4 fill,
                              glm::vec4 ink, std::optional<glm::vec4> outline, std::function<void()> onClick,
                              float captionSize = 17);

    // Changes a label's text only when it differs, so a steady frame lays nothing out again.
    static void SetText(engine::Text* t, std::string_view s);
    static void SetText(engine::Text* t, std::string_view s, glm::vec4 colour);
    static void Show(engine::GameObject* o, bool on);
    static bool Showing(const engine::GameObject* o);
};

}  // namespace tommerly::app
