#pragma once

#include <glm/glm.hpp>

#include "engine/render/bounds.h"

namespace tommerly::engine {

class GameObject;
class Transform;

// A camera pose orbiting a pivot: turned `Yaw` degrees about the vertical, tilted `Pitch` degrees down,
// `Distance` back from the pivot along its view, no roll.
struct OrbitView {
    float Yaw = 35;
    float Pitch = 24;
    float Distance = 24;
    glm::vec3 Pivot{0};

    void Apply(Transform& camera) const;
    // Looks at the centre of `b` from far enough to see all of it (0.85 of its diagonal, at least `minimum`).
    void Frame(const Bounds& b, float minimum = 4);
    // As `Frame`, and then far enough back that the box's bounding sphere fits both fields of view.
    void FrameToFit(const Bounds& b, float verticalFovDegrees, float aspect, float minimum = 4);

    // The world box around every active renderer under `root`; false when there is none.
    static bool BoundsOf(const GameObject& root, Bounds& out, bool includeInactive = false);
};

}  // namespace tommerly::engine
