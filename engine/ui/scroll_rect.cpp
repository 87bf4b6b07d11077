/*
 * Turns drags, wheel steps and leftover speed into changes of the content's anchored position. The
 * handlers and `LateUpdate` propose a position, `Offset` tells how far it must be corrected to
 * stay in range, and `SetContentPosition` writes it on the enabled axes. During a drag
 * `LateUpdate` only samples the speed; once the drag ends it uses that speed to glide, or springs
 * the content back from past an end. Work is in canvas units, so pointer pixels are divided by
 * `Scale` first.
 */
#include "engine/ui/scroll_rect.h"

#include <cmath>
#include <limits>

#include "engine/scene/world.h"
#include "engine/ui/canvas.h"
#include "engine/ui/rect_transform.h"

namespace tommerly::engine {

namespace {

// Resistance past the edge: the pull grows ever slower, never beyond the view's size.
float RubberDelta(float over, float viewSize) {
    if (viewSize <= 0) return 0;
    // The result keeps the sign of `over` and approaches `viewSize` without reaching it: 100 past
    // the edge of a 100 unit view gives (1 - 1 / 1.55) * 100, about 35.
    return (1 - 1 / (std::abs(over) * 0.55f / viewSize + 1)) * viewSize * (over < 0 ? -1.0f : 1.0f);
}

// A critically damped spring towards `target`.
float SmoothDamp(float current, float target, float& velocity, float smoothTime, float dt) {
    smoothTime = std::max(0.0001f, smoothTime);
    const float omega = 2 / smoothTime;
    const float x = omega * dt;
    const float e = 1 / (1 + x + 0.48f * x * x + 0.235f * x * x * x);
    const float change = current - target;
    const float temp = (velocity + omega * change) * dt;
    velocity = (velocity - omega * temp) * e;
    float out = target + (change + temp) * e;
    // True when the step reached or crossed the target from either side; it then lands exactly
    // there with no speed left, so the spring does not swing around the edge.
    if ((target - current > 0) == (out > target)) {
        out = target;
        velocity = dt > 0 ? (out - target) / dt : 0;
    }
    return out;
}

}  // namespace

float ScrollRect::Scale() const {
    const Canvas* c = Content ? Content->GetCanvas() : nullptr;
    return c ? c->ScaleFactor() : 1;
}

UiRect ScrollRect::ViewRect() const {
    if (Viewport) return Viewport->CanvasRect();
    const auto* own = Object().GetComponent<RectTransform>();
    return own ? own->CanvasRect() : UiRect{};
}

glm::vec2 ScrollRect::Offset(glm::vec2 delta) const {
    glm::vec2 offset(0);
    if (!Content || MovementType == MovementType::Unrestricted) return offset;
    const UiRect view = ViewRect();
    UiRect content = Content->CanvasRect();
    // Content smaller than the view is treated as filling it, anchored at its pivot.
    for (int a = 0; a < 2; ++a) {
        // With a view 300 high, content 100 high and pivot y 1, the gap of 200 is all added below,
        // so the top edge is the one held in place.
        const float gap = view.Size()[a] - content.Size()[a];
        if (gap > 0) {
            content.Min[a] -= gap * Content->Pivot[a];
            content.Max[a] += gap * (1 - Content->Pivot[a]);
        }
    }
    for (int a = 0; a < 2; ++a) {
        if ((a == 0 && !Horizontal) || (a == 1 && !Vertical)) continue;
        // Content is now at least as large as the view, so apart from rounding only one end can
        // show a gap. A view of 0..300 and content of 50..650 give a `minOffset` of -50, which
        // moves the content back by 50. The 0.001 margins keep rounding noise from counting as
        // overshoot.
        const float lo = content.Min[a] + delta[a], hi = content.Max[a] + delta[a];
        const float minOffset = view.Min[a] - lo;
        const float maxOffset = view.Max[a] - hi;
        if (a == 1) {
            if (maxOffset > 0.001f)
                offset[a] = maxOffset;
            else if (minOffset < -0.001f)
                offset[a] = minOffset;
        } else {
            if (minOffset < -0.001f)
                offset[a] = minOffset;
            else if (maxOffset > 0.001f)
                offset[a] = maxOffset;
        }
    }
    return offset;
}

void ScrollRect::SetContentPosition(glm::vec2 p) {
    // A locked axis keeps its present value, whatever the caller computed for it.
    if (!Horizontal) p.x = Content->AnchoredPosition.x;
    if (!Vertical) p.y = Content->AnchoredPosition.y;
    Content->AnchoredPosition = p;
}

void ScrollRect::OnBeginDrag(const PointerEvent& e) {
    if (!Content || !IsActiveAndEnabled()) return;
    // Touching gliding content stops it; the speed is then built up afresh from this drag.
    Velocity = glm::vec2(0);
    _dragging = true;
    _pointerStart = e.Position / Scale();
    _contentStart = Content->AnchoredPosition;
}

void ScrollRect::OnDrag(const PointerEvent& e) {
    if (!_dragging || !Content) return;
    const glm::vec2 pointer = e.Position / Scale();
    // Measured from where the drag began, not from the last event, so the resistance applied below
    // is not compounded from one event to the next.
    glm::vec2 position = _contentStart + (pointer - _pointerStart);
    // `Offset` works from the content's present rectangle, so it is given the difference from the
    // present position.
    const glm::vec2 offset = Offset(position - Content->AnchoredPosition);
    // This alone puts the content at the edge, which is the end result when clamped. Elastic then
    // gives part of the pull back: 100 past the edge of a 300 unit view leaves the content about
    // 46 past it.
    position += offset;
    if (MovementType == MovementType::Elastic) {
        const glm::vec2 view = ViewRect().Size();
        for (int a = 0; a < 2; ++a)
            if (offset[a] != 0) position[a] -= RubberDelta(offset[a], view[a]);
    }
    SetContentPosition(position);
}

void ScrollRect::OnEndDrag(const PointerEvent&) {
    _dragging = false;
}

void ScrollRect::OnScroll(const PointerEvent& e) {
    if (!Content || !IsActiveAndEnabled()) return;
    // A step away from the user moves the content down, back towards its start.
    glm::vec2 position = Content->AnchoredPosition;
    if (Vertical)
        position.y -= e.ScrollDelta * ScrollSensitivity;
    else
        position.x += e.ScrollDelta * ScrollSensitivity;
    // Only clamped content is corrected at once; elastic content may pass its end here and is
    // brought back by `LateUpdate`.
    if (MovementType == MovementType::Clamped) position += Offset(position - Content->AnchoredPosition);
    SetContentPosition(position);
}

void ScrollRect::LateUpdate() {
    if (!Content) return;
    const float dt = GetWorld().Time().DeltaTime;
    // The speed sample below divides by `dt`, so a frame in which no time passes is skipped whole.
    if (dt <= 0) return;
    const glm::vec2 offset = Offset(glm::vec2(0));
    if (!_dragging && (offset != glm::vec2(0) || Velocity != glm::vec2(0))) {
        glm::vec2 position = Content->AnchoredPosition;
        for (int a = 0; a < 2; ++a) {
            // Chosen per axis: one can spring back while the other still glides.
            if (MovementType == MovementType::Elastic && offset[a] != 0) {
                float speed = Velocity[a];
                position[a] = SmoothDamp(position[a], position[a] + offset[a], speed, Elasticity, dt);
                if (std::abs(speed) < 1) speed = 0;
                Velocity[a] = speed;
            } else if (Inertia) {
                // The power makes the slowdown independent of frame rate: at 0.135, a speed of
                // 1000 falls to 135 after one second, however many frames that took.
                Velocity[a] *= std::pow(DecelerationRate, dt);
                if (std::abs(Velocity[a]) < 1) Velocity[a] = 0;
                position[a] += Velocity[a] * dt;
            } else {
                Velocity[a] = 0;
            }
        }
        if (MovementType == MovementType::Clamped) position += Offset(position - Content->AnchoredPosition);
        SetContentPosition(position);
    }
    if (_dragging && Inertia) {
        const glm::vec2 v = (Content->AnchoredPosition - _prevPosition) / dt;
        // Blends in the newest speed by frame time, about a sixth at 60 frames per second and
        // wholly from 0.1 s up, so one jerky frame does not decide the glide.
        Velocity = glm::mix(Velocity, v, std::min(1.0f, dt * 10));
    }
    // Kept up to date outside drags too, so the first sample of a drag does not include earlier
    // movement.
    _prevPosition = Content->AnchoredPosition;
}

}  // namespace tommerly::engine
