/*
 * Fits the local box around the current vertices.
 */
#include "engine/render/mesh.h"

namespace tommerly::engine {

void Mesh::RecalculateBounds() {
    if (Vertices.empty()) {
        LocalBounds = {};
        return;
    }
    // Seeding from a vertex, not zero, avoids stretching the box to the origin.
    glm::vec3 lo = Vertices[0], hi = Vertices[0];
    for (const auto& v : Vertices) {
        lo = glm::min(lo, v);
        hi = glm::max(hi, v);
    }
    LocalBounds = Bounds::FromMinMax(lo, hi);
}

}  // namespace tommerly::engine
