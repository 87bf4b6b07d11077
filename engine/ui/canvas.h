#pragma once

#include <glm/glm.hpp>

#include <vector>

#include "engine/scene/component.h"
#include "engine/ui/ui_rect.h"

namespace tommerly::engine {

// A screen-space overlay canvas that scales with the screen from a reference resolution. The scale blends
// matching the width (0) and matching the height (1) in log space, so at 0.5 a screen twice as wide and
// half as high keeps the scale of the reference. Its rectangle starts at (0, 0) in the lower-left corner.
class Canvas : public Component {
  public:
    glm::vec2 ReferenceResolution{390, 844};
    float MatchWidthOrHeight = 0.5f;
    // Canvases draw in ascending order, then in scene order; later ones take touches first.
    int SortingOrder = 0;

    // Pixels per canvas unit on the current screen.
    float ScaleFactor() const;
    // The canvas size in units.
    glm::vec2 Size() const;
    UiRect Rect() const { return {glm::vec2(0), Size()}; }

    static float ScaleFor(glm::vec2 screenPixels, glm::vec2 reference, float match);
    // Active, enabled canvases in drawing order.
    static void All(const World& world, std::vector<Canvas*>& out);
};

}  // namespace tommerly::engine
