#pragma once

#include <glm/glm.hpp>

#include "engine/scene/component.h"
#include "engine/scene/weak_ref.h"
#include "engine/ui/pointer_event.h"
#include "engine/ui/ui_rect.h"

namespace tommerly::engine {

class RectTransform;

enum class MovementType { Unrestricted, Elastic, Clamped };

// Moves `Content` inside `Viewport` with drags and the wheel. Elastic ends let the content be pulled past
// its edge with growing resistance and spring back (a critically damped spring over `Elasticity` seconds);
// with inertia the content keeps gliding after a release, its speed falling to `DecelerationRate` of itself
// every second. Content shorter than the viewport rests at its pivot side (a top-pivoted column stays at
// the top).
class ScrollRect : public Component, public DragHandler, public ScrollHandler {
  public:
    WeakRef<RectTransform> Content;
    WeakRef<RectTransform> Viewport;  // this object's rectangle when unset
    bool Horizontal = false;
    bool Vertical = true;
    engine::MovementType MovementType = MovementType::Elastic;
    float Elasticity = 0.1f;
    bool Inertia = true;
    float DecelerationRate = 0.135f;
    float ScrollSensitivity = 20;
    glm::vec2 Velocity{0};  // units per second

    bool IsDragging() const { return _dragging; }
    // How far the content stands past its allowed range (units; zero when at rest inside it).
    glm::vec2 Overshoot() const { return Offset(glm::vec2(0)); }

    void OnBeginDrag(const PointerEvent& e) override;
    void OnDrag(const PointerEvent& e) override;
    void OnEndDrag(const PointerEvent& e) override;
    void OnScroll(const PointerEvent& e) override;

  protected:
    void LateUpdate() override;

  private:
    glm::vec2 Offset(glm::vec2 delta) const;
    UiRect ViewRect() const;
    float Scale() const;
    void SetContentPosition(glm::vec2 p);

    bool _dragging = false;
    glm::vec2 _pointerStart{0};
    glm::vec2 _contentStart{0};
    glm::vec2 _prevPosition{0};
};

}  // namespace tommerly::engine
