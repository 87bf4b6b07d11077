/*
 * Turns yaw, pitch, distance and pivot into a camera pose, and chooses pivot and distance so that
 * a box fits the view. BoundsOf can supply that box from a subtree, and Apply then writes the
 * resulting pose to a transform.
 */
#include "engine/render/orbit_view.h"

#include <algorithm>
#include <cmath>
#include <glm/gtc/quaternion.hpp>
#include <vector>

#include "engine/render/mesh_renderer.h"
#include "engine/scene/game_object.h"
#include "engine/scene/transform.h"

namespace tommerly::engine {

void OrbitView::Apply(Transform& camera) const {
    const glm::quat yaw = glm::angleAxis(glm::radians(Yaw), glm::vec3(0, 1, 0));
    const glm::quat pitch = glm::angleAxis(glm::radians(Pitch), glm::vec3(1, 0, 0));
    // Pitch acts first, about the camera's own x axis, then yaw about the vertical; the other
    // order would bring in roll.
    const glm::quat r = yaw * pitch;
    const glm::vec3 forward = r * glm::vec3(0, 0, 1);
    camera.SetPositionAndRotation(Pivot - forward * Distance, r);
}

void OrbitView::Frame(const Bounds& b, float minimum) {
    Pivot = b.Center;
    Distance = std::max(0.85f * glm::length(b.Size()), minimum);
}

void OrbitView::FrameToFit(const Bounds& b, float verticalFovDegrees, float aspect, float minimum) {
    Frame(b, minimum);
    const float v = glm::radians(verticalFovDegrees) * 0.5f;
    // Half the horizontal field of view. With 90 degrees vertical and aspect 0.5, v is 45 and h
    // about 26.6 degrees, so the narrower h decides and the distance becomes about 2.24 radii.
    const float h = std::atan(std::tan(v) * std::max(aspect, 1e-3f));
    const float radius = glm::length(b.Extents);
    Distance = std::max(Distance, radius / std::sin(std::max(1e-3f, std::min(v, h))));
}

bool OrbitView::BoundsOf(const GameObject& root, Bounds& out, bool includeInactive) {
    std::vector<MeshRenderer*> renderers;
    root.GetComponentsInChildren<MeshRenderer>(renderers, includeInactive);
    bool any = false;
    for (const MeshRenderer* r : renderers) {
        const Bounds b = r->WorldBounds();
        // The first box replaces whatever the caller passed in; with no renderers `out` stays
        // untouched.
        if (!any)
            out = b;
        else
            out.Encapsulate(b);
        any = true;
    }
    return any;
}

}  // namespace tommerly::engine
