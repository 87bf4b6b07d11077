#pragma once

#include <glm/glm.hpp>

#include <functional>
#include <string>
#include <string_view>

#include "app/screens/palette.h"

namespace tommerly::engine {
class GameObject;
class RectTransform;
class Text;
}  // namespace tommerly::engine

namespace tommerly::app {

// How a label of the feature tabs sits and reads.
struct LabelFlags {
    bool Bold = false;
    bool Right = false;   // anchored to the parent's right edge, x units in from it, text right-aligned
    bool Centre = false;  // centred across the parent, x ignored, text centred
    bool Wrap = false;    // off: one line that may run past its rectangle
    bool Middle = false;  // vertically centred in its rectangle
};

// The feature tabs' palette and the pieces their screens are made of. Positions are reference units with
// y growing downward from the parent's top edge.
class FeatureLook {
  public:
    static constexpr glm::vec4 Ground = palette::FeatureGround;
    static constexpr glm::vec4 Ink = palette::Ink;
    static constexpr glm::vec4 Dim = palette::CameraDim;
    static constexpr glm::vec4 Ok = palette::Ok;
    static constexpr glm::vec4 Bad = palette::Bad;
    static constexpr glm::vec4 Timber = palette::CameraTimber;
    static constexpr glm::vec4 Line = palette::FeatureLine;
    // Dark text on a Timber fill, and a chosen row's faint fill.
    static constexpr glm::vec4 OnTimber{0.07f, 0.086f, 0.114f, 1};
    static constexpr glm::vec4 ChosenFill{1, 1, 1, 0.05f};
    static constexpr glm::vec4 FieldFill{1, 1, 1, 0.06f};
    static constexpr glm::vec4 Transparent{0, 0, 0, 0};

    // A label object "Label" in the Body face; it takes no touches.
    static engine::Text* Label(engine::GameObject& parent, std::string_view s, float x, float y, float w,
                               float h, float size, glm::vec4 colour, LabelFlags flags = {});
    // A label filling its parent.
    static engine::Text* Fill(engine::GameObject& parent, std::string_view s, float size, glm::vec4 colour,
                              LabelFlags flags = {});
    // A rectangle called `name` at (x, y), w × h, filled `fill` (it takes touches even when transparent).
    static engine::RectTransform* Panel(engine::GameObject& parent, const std::string& name, float x, float y,
                                        float w, float h, glm::vec4 fill);
    // A full-width row "Row" h high at y with its separator "Sep" along the bottom, 16 in from each side.
    // A tap runs `onTap` when given; without one it still takes the touch. y then grows by h.
    static engine::RectTransform* Row(engine::GameObject& parent, float& y, float h,
                                      std::function<void()> onTap = nullptr, glm::vec4 fill = Transparent);
    // A button "Button " + label at (x, y), w × h, filled `fill`, with a centred bold label.
    static engine::RectTransform* ButtonRow(engine::GameObject& parent, std::string_view label, float x,
                                            float y, float w, float h, glm::vec4 fill, glm::vec4 ink,
                                            float size, std::function<void()> onClick);
    // Takes every child of `parent` out at once (last first) and destroys it, so a count, a look-up or a tap
    // in the same frame meets only what is built after.
    static void Clear(engine::GameObject& parent);
};

}  // namespace tommerly::app
