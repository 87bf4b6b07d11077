#include "app/screens/drawing/orbit_gesture.h"

#include <algorithm>
#include <cmath>
#include <glm/gtc/quaternion.hpp>

namespace tommerly::app {

using engine::TouchPhase;

float OrbitGesture::ClampPitch(float deg) {
    return std::clamp(deg, MinPitchDeg, MaxPitchDeg);
}

float OrbitGesture::ClampDistance(float m, float from) {
    return std::clamp(m, MinDistanceM, std::max(MaxDistanceM, from));
}

// The stored positions may stay stale, because a beginning touch or the first pinch frame
// overwrites them before they are read.
void OrbitGesture::Reset() {
    _dragging = false;
    _travelled = 0;
    _lastPinch = 0;
}

OrbitGesture::Outcome OrbitGesture::Feed(const std::vector<engine::Touch>& touches,
                                         const std::function<bool(glm::vec2)>& beginsOverUi,
                                         engine::OrbitView& view, float fovDeg, float screenHeightPx) {
    Outcome out;
    if (touches.size() >= 2) {
        // Two fingers (the first two count) pinch and pan; they never orbit or tap.
        _dragging = false;
        const glm::vec2 a = touches[0].Position, b = touches[1].Position;
        const float spread = glm::length(a - b);
        const glm::vec2 mid = (a + b) * 0.5f;
        if (_lastPinch > 0) {
            // The first frame of a pinch only records the spread.
            view.Distance = ClampDistance(_lastPinch / std::max(spread, 1.0f) * view.Distance, view.Distance);
            const float metresPerPx =
                2 * view.Distance * std::tan(glm::radians(fovDeg) / 2) / std::max(screenHeightPx, 1.0f);
            const glm::quat r = glm::angleAxis(glm::radians(view.Yaw), glm::vec3(0, 1, 0)) *
                                glm::angleAxis(glm::radians(view.Pitch), glm::vec3(1, 0, 0));
            const glm::vec2 moved = mid - _lastMid;
            view.Pivot -= (r * glm::vec3(1, 0, 0) * moved.x + r * glm::vec3(0, 1, 0) * moved.y) * metresPerPx;
            out.Moved = true;
        }
        _lastPinch = spread;
        _lastMid = mid;
        return out;
    }
    _lastPinch = 0;
    if (touches.empty()) return out;

    const engine::Touch& t = touches[0];
    switch (t.Phase) {
        case TouchPhase::Began:
            _last = t.Position;
            _travelled = 0;
            _dragging = !(beginsOverUi && beginsOverUi(t.Position));
            break;
        case TouchPhase::Moved:
        case TouchPhase::Stationary:
            if (_dragging && t.Position != _last) {
                const glm::vec2 d = t.Position - _last;
                _travelled += glm::length(d);
                view.Yaw += YawDegPerPx * d.x;
                view.Pitch = ClampPitch(view.Pitch - PitchDegPerPx * d.y);
                _last = t.Position;
                out.Moved = true;
            }
            break;
        case TouchPhase::Ended:
        case TouchPhase::Canceled:
            if (_dragging) {
                // A last movement reported with the release still counts towards the distance moved.
                _travelled += glm::length(t.Position - _last);
                if (_travelled < TapTravelPx) out.TapAt = t.Position;
            }
            _dragging = false;
            break;
    }
    return out;
}

bool OrbitGesture::Wheel(float steps, engine::OrbitView& view) const {
    if (steps == 0) return false;
    const float before = view.Distance;
    view.Distance = ClampDistance(view.Distance * std::pow(WheelFactor, steps), view.Distance);
    return view.Distance != before;
}

}  // namespace tommerly::app
