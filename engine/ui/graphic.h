#pragma once

#include <glm/glm.hpp>

#include "engine/scene/component.h"
#include "engine/ui/ui_draw_list.h"
#include "engine/ui/ui_rect.h"

namespace tommerly::engine {

class RectTransform;

// Where and how one graphic is written into the frame's draw list. `Offset` and `Tint` let an outline
// write the same shape again, shifted and in its own colour.
struct UiEmit {
    UiDrawList& List;
    UiRect RectPx;    // the graphic's rectangle in pixels
    float Scale = 1;  // pixels per canvas unit
    UiRect Clip;      // pixels
    glm::vec2 Offset{0};
    bool Tinted = false;
    glm::vec4 Tint{0};

    void Quad(glm::vec2 lo, glm::vec2 hi, glm::vec2 uvLo, glm::vec2 uvHi, glm::vec4 color,
              const Texture* picture = nullptr) {
        if (Tinted) color = glm::vec4(glm::vec3(Tint), Tint.a * color.a);
        List.AddQuad(lo + Offset, hi + Offset, uvLo, uvHi, color, picture, Clip);
    }
    // A flat fill (the atlas's white block).
    void Fill(glm::vec2 lo, glm::vec2 hi, glm::vec4 color);
};

// Something drawn on a canvas in its rectangle, in scene order (later siblings over earlier ones). A raycast
// target takes touches, whatever its colour.
class Graphic : public Component {
  public:
    glm::vec4 Color{1, 1, 1, 1};
    bool RaycastTarget = true;

    RectTransform* Rect() const;
    virtual void Emit(UiEmit& e) = 0;
};

}  // namespace tommerly::engine
