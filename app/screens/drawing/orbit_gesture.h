#pragma once

#include <glm/glm.hpp>

#include <functional>
#include <optional>
#include <vector>

#include "engine/input/input.h"
#include "engine/render/orbit_view.h"

namespace tommerly::app {

// How fingers move the drawing camera: one finger orbits (a short drag is a tap), two fingers pinch to zoom
// and pan with their midpoint, the wheel zooms. Works on an `OrbitView` and screen pixels (y up); knows
// nothing of the scene, so the rules can be tried frame by frame.
class OrbitGesture {
  public:
    // A drag that moved less than this in total, in pixels, is a tap.
    static constexpr float TapTravelPx = 18;
    static constexpr float YawDegPerPx = 0.35f;
    static constexpr float PitchDegPerPx = 0.25f;
    static constexpr float MinPitchDeg = -10;
    static constexpr float MaxPitchDeg = 80;
    static constexpr float MinDistanceM = 0.6f;
    static constexpr float MaxDistanceM = 200;
    // One wheel step away from the user brings the camera this much nearer.
    static constexpr float WheelFactor = 0.9f;

    // What one frame of touches did.
    struct Outcome {
        bool Moved = false;              // the view changed and must be applied
        std::optional<glm::vec2> TapAt;  // a tap ended here
    };

    // One frame of the touches the input holds. `beginsOverUi` says whether a touch beginning at a pixel
    // begins over the UI (such a touch neither orbits nor taps). `fovDeg` is the camera's vertical field of
    // view and `screenHeightPx` the screen's height, which set how far a pan moves.
    Outcome Feed(const std::vector<engine::Touch>& touches,
                 const std::function<bool(glm::vec2)>& beginsOverUi, engine::OrbitView& view, float fovDeg,
                 float screenHeightPx);
    // Wheel steps (positive away from the user) zoom in; false when nothing changed.
    bool Wheel(float steps, engine::OrbitView& view) const;
    // Forgets any drag or pinch under way.
    void Reset();

    bool Dragging() const { return _dragging; }
    float Travelled() const { return _travelled; }

    static float ClampPitch(float deg);
    // Within MinDistanceM and MaxDistanceM; a view framed further off than that (a long row of houses)
    // may stay as far as it was, so that zooming in from it never jumps nearer at the first step.
    static float ClampDistance(float m, float from);

  private:
    bool _dragging = false;
    glm::vec2 _last{0};
    float _travelled = 0;
    float _lastPinch = 0;  // finger spread at the previous frame; 0: no pinch under way
    glm::vec2 _lastMid{0};
};

}  // namespace tommerly::app
