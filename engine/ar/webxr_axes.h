#pragma once

#include <glm/glm.hpp>

#include "engine/ar/pose.h"

namespace tommerly::engine {

// WebXR's axes are right-handed with −z ahead; the engine's are left-handed with +z ahead, x right and y up
// in both. A pose, a point or a projection crosses between them with z mirrored.
struct WebXrAxes {
    // A rigid transform as WebXR gives it: position x, y, z then orientation x, y, z, w.
    static Pose PoseFromXr(const float* sevenNumbers);
    static void PoseToXr(const Pose& pose, float* sevenNumbers);
    static glm::vec3 PointFromXr(glm::vec3 p) { return {p.x, p.y, -p.z}; }
    // A view's projection (column-major, as WebXR gives it) as the engine's camera takes it.
    static glm::mat4 ProjectionFromXr(const float* sixteenNumbers);
};

}  // namespace tommerly::engine
