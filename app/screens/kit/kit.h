#pragma once

#include <glm/glm.hpp>

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "app/screens/kit/back_stack.h"
#include "app/screens/kit/place.h"
#include "app/screens/kit/text_style.h"
#include "app/screens/palette.h"
#include "app/screens/typo.h"
#include "engine/scene/component.h"
#include "engine/ui/input_field.h"

namespace tommerly::engine {
class GameObject;
class ModalLayer;
class Platform;
class RectTransform;
class ScrollRect;
class Text;
class Toast;
}  // namespace tommerly::engine

namespace tommerly::app {

// What `Kit::Button` made: the block and its label. It stands for the block where a rectangle is wanted.
struct ButtonParts {
    engine::RectTransform* Rect = nullptr;
    engine::Text* Caption = nullptr;

    operator engine::RectTransform*() const { return Rect; }
    engine::RectTransform* operator->() const { return Rect; }
};

// A text field: a filled block with the typed text and a placeholder inside it.
struct FieldStyle {
    glm::vec4 Fill = palette::Panel2;
    TextStyle Text{.Size = 18, .Align = engine::TextAnchor::MiddleLeft, .Wrap = false};
    std::string Placeholder{};
    TextStyle PlaceholderText{
        .Size = 15, .Color = palette::Dim, .Align = engine::TextAnchor::MiddleLeft, .Wrap = false};
    float Inset = 10;  // of both texts from the field's left and right sides
    engine::InputContentType Content = engine::InputContentType::Standard;
};

// The app's look on one canvas: the platform it runs on, the font roles, the sheets' palette and the back
// stack, and the builders every screen makes its pieces with. Everything made is parented under the given
// parent with an identity pose; positions are reference units (`Place`, y downward). The screens hang under
// one canvas but keep their own colours: they pass them in the styles, and `Colors()` is the look of the
// kit's own pieces (cards, eyebrows, sheets).
class Kit : public engine::Component {
  public:
    // `fonts` may be shared with the other canvases of the world; null makes a fresh set.
    explicit Kit(engine::Platform& platform, std::shared_ptr<Typo> fonts = nullptr,
                 Palette colors = Palette::DrawingSide());

    // The kit of the canvas that `node` hangs under (the kit of the top object of its tree). A tree without
    // one gets one there on first use, with the drawing side's palette and the font roles of any other kit
    // of the world, so a missing face is still reported once per role.
    static Kit& Of(engine::GameObject& node);

    engine::Platform& Platform() const { return _platform; }
    Typo& Fonts() const { return *_fonts; }
    const std::shared_ptr<Typo>& SharedFonts() const { return _fonts; }
    const Palette& Colors() const { return _colors; }
    BackStack& Back() { return _back; }

    // A rectangle called `name` that draws nothing and takes no touches: a group, a spacer, a list area.
    engine::RectTransform* Area(engine::GameObject& parent, std::string name, const Place& at);
    // A rectangle called `name` filled with `fill`; it takes touches, even when fully transparent.
    engine::RectTransform* Block(engine::GameObject& parent, std::string name, const Place& at,
                                 glm::vec4 fill);
    // A label object called `name`.
    engine::Text* Text(engine::GameObject& parent, std::string_view s, const Place& at,
                       const TextStyle& style, std::string name = "Text");
    // A block "Button " + label with a label filling it that runs `onClick` (nothing when empty).
    ButtonParts Button(engine::GameObject& parent, std::string_view label, const Place& at,
                       const ButtonStyle& style, std::function<void()> onClick);
    // A rectangle called `name` in `frame` with an inner "bg" in `fill`, inset by `inset`: a frame round a
    // fill. Returns the outer rectangle.
    engine::RectTransform* Framed(engine::GameObject& parent, std::string name, const Place& at,
                                  glm::vec4 frame, glm::vec4 fill, float inset);
    // A card: "Card" in `Line` with "bg" in `Panel` inset by 1, a panel with a one-unit border. Returns the
    // outer rectangle; the card's content goes in it.
    engine::RectTransform* Card(engine::GameObject& parent, const Place& at);
    // A section label at y: upper case, letter-spaced, size 11, bold, bottom-left, `Dim`, one line; it takes
    // 30 units of a stack.
    engine::Text* Eyebrow(engine::GameObject& parent, std::string_view s, float y);
    // A text field called `name`.
    engine::InputField* Field(engine::GameObject& parent, const Place& at, const FieldStyle& style,
                              std::string name = "Field");
    // A veil called `name` filling `parent`, hidden, that closes on a tap outside its panel; build the panel
    // under its object and set `Panel`.
    engine::ModalLayer* Modal(engine::GameObject& parent, std::string name, glm::vec4 veil = palette::Veil);
    // A hidden message panel "Toast" with a label in it; it takes no touches.
    engine::Toast* Toast(engine::GameObject& parent, const Place& at, glm::vec4 fill, const TextStyle& style);
    // The screens' vertical scrolling on `on`: `content` moves inside `viewport` with elastic ends (0.1),
    // inertia (deceleration 0.135) and a wheel sensitivity of 20.
    static engine::ScrollRect* VerticalScroll(engine::GameObject& on, engine::RectTransform* content,
                                              engine::RectTransform* viewport);
    // Takes every child of `parent` out at once (last first) and destroys it: a look-up, a count or a tap
    // in the same frame finds only what is built after.
    static void Clear(engine::GameObject& parent);

    // The eyebrow's text: upper case by invariant rules, one space between every two characters.
    static std::string Spaced(std::string_view s);

    // Changes a label's text (and colour) only when it differs, so that a steady frame lays nothing out
    // again. A null label is left alone.
    static void SetText(engine::Text* t, std::string_view s);
    static void SetText(engine::Text* t, std::string_view s, glm::vec4 colour);
    // Switches an object on or off only when that changes it; a null object is left alone.
    static void Show(engine::GameObject* o, bool on);
    static bool Showing(const engine::GameObject* o);

  private:
    engine::Platform& _platform;
    std::shared_ptr<Typo> _fonts;
    Palette _colors;
    BackStack _back;
};

}  // namespace tommerly::app
