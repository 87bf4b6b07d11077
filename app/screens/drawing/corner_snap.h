#pragma once

#include <glm/glm.hpp>

#include <span>

namespace tommerly::engine {
class Transform;
}

namespace tommerly::app {

// Where a tap on the drawing lands: the colliders are boxes around the meshes, so a hit lies on a box face;
// the nearest vertex of the mesh that was hit brings it onto a real corner of the building.
struct CornerSnap {
    glm::vec3 Point{0};
    float DistanceM = 0;  // from the hit to the snapped point; 0 when nothing was snapped

    // The vertex of `vertices` (in the space that `toWorld` carries to the world) nearest to `hit`; the
    // first one found wins a tie. Without vertices the hit itself, at distance 0.
    static CornerSnap Nearest(std::span<const glm::vec3> vertices, const glm::mat4& toWorld, glm::vec3 hit);
    // The same for the mesh of `hitObject` or of its nearest ancestor that has one; the hit itself when
    // none has a mesh with readable vertices.
    static CornerSnap ForHit(const engine::Transform& hitObject, glm::vec3 hit);
};

}  // namespace tommerly::app
