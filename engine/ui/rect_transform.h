#pragma once

#include <glm/glm.hpp>

#include "engine/scene/component.h"
#include "engine/ui/ui_rect.h"

namespace tommerly::engine {

class Canvas;

// Where a UI element sits inside its parent's rectangle. The anchors are fractions of the parent's rectangle;
// with both anchors at one point the element has the size `SizeDelta`, otherwise it stretches between the
// anchors and `SizeDelta` is what it has more than that. `AnchoredPosition` places the pivot relative to the
// anchor point (the anchors blended by the pivot). Units are the canvas's reference units, y up.
class RectTransform : public Component {
  public:
    glm::vec2 AnchorMin{0.5f};
    glm::vec2 AnchorMax{0.5f};
    glm::vec2 Pivot{0.5f};
    glm::vec2 AnchoredPosition{0};
    glm::vec2 SizeDelta{100};

    // The corners' distances from the anchors (lower-left and upper-right), as a pair with the two fields.
    glm::vec2 OffsetMin() const { return AnchoredPosition - SizeDelta * Pivot; }
    glm::vec2 OffsetMax() const { return AnchoredPosition + SizeDelta * (glm::vec2(1) - Pivot); }
    void SetOffsets(glm::vec2 offsetMin, glm::vec2 offsetMax);

    // Fills the parent exactly.
    void Stretch();
    // Anchors and pivot at one point of the parent (0..1 each way).
    void AnchorAt(glm::vec2 point);

    // This element's rectangle given its parent's.
    UiRect RectIn(const UiRect& parent) const;
    // This element's rectangle on its canvas (canvas units); empty when it is under no canvas.
    UiRect CanvasRect() const;
    // The canvas above this element, if any.
    Canvas* GetCanvas() const;
};

}  // namespace tommerly::engine
