#pragma once

#include <glm/glm.hpp>

#include <array>
#include <optional>

#include "app/screens/drawing/corner_snap.h"
#include "engine/physics/ray.h"
#include "engine/physics/raycast_hit.h"

namespace tommerly::engine {
class Camera;
class GameObject;
class Physics;
}  // namespace tommerly::engine

namespace tommerly::app {

// Where a tap on the drawing lands: on the nearest part of the model that shows under the finger, brought
// onto a corner (see `CornerSnap`). A kind turned off in the layers sheet is not there to be tapped.
class DrawingTap {
  public:
    // How far a tap reaches into the drawing.
    static constexpr float TapRangeM = 1000;
    // How far from a tap, in reference units, a corner of the tapped part still counts as meant.
    static constexpr float FingertipUnits = 22;
    // A corner counts as seen when the first thing a ray from the camera meets lies this close to it.
    static constexpr float SeenWithinM = 0.05f;

    // The corner meant by a tap at `screen` (pixels, y up) on what `cam` shows; `model` is the building
    // whose corners count (without one, the nearest vertex of the part hit) and `fingertipPx` the fingertip
    // in pixels. Absent when the tap misses everything that shows.
    std::optional<CornerSnap> Land(engine::Physics& physics, const engine::Camera& cam,
                                   const engine::GameObject* model, glm::vec2 screen, float fingertipPx);

  private:
    const engine::RaycastHit* ShownHit(engine::Physics& physics, const engine::Ray& ray, float maxDistance);
    // The outer corner under the fingertip, if there is one.
    std::optional<CornerSnap> Snap(engine::Physics& physics, const engine::Camera& cam,
                                   const engine::GameObject& model, const engine::RaycastHit& hit,
                                   glm::vec2 screen, float fingertipPx);

    // Used again for each seen-test while snapping: hold nothing from it across a call.
    std::array<engine::RaycastHit, 16> _hits{};
};

}  // namespace tommerly::app
