#pragma once

#include <glm/glm.hpp>

#include <functional>
#include <optional>
#include <span>

#include "engine/render/bounds.h"

namespace tommerly::engine {
class Transform;
}

namespace tommerly::app {

// Where a tap on the drawing lands. The colliders are boxes around the meshes, so a hit lies on a box face;
// snapping brings it onto a real corner. The nearest vertex of the mesh hit seldom reaches a building's
// outer corner under a finger: the corner edge of a wall carries a vertex at every plate and board, a few
// centimetres apart, all nearer the touch than the corner, and a wall that butts another ends a wall's
// thickness short of the corner. So the outer corners of the parts come first: of the corners of the parts'
// boxes that are real vertices, show within a fingertip of the tap and are not hidden, the one farthest out
// from the building's centre in plan (the nearest to the hit among equals). Only when there is none does the
// nearest vertex of the mesh hit count.
struct CornerSnap {
    glm::vec3 Point{0};
    float DistanceM = 0;  // from the hit to the snapped point; 0 when nothing was snapped

    // One shown part of the model: its vertices and box in its own space, and the matrix to the world.
    struct Part {
        std::span<const glm::vec3> Vertices;
        engine::Bounds Box;
        glm::mat4 ToWorld{1};
    };
    // Where the drawing shows a world point (pixels), and whether the drawing's camera sees it.
    using ToScreen = std::function<glm::vec2(glm::vec3)>;
    using Sees = std::function<bool(glm::vec3)>;

    // How near a vertex must lie to a box corner to be that corner, metres.
    static constexpr float CornerToleranceM = 0.001f;
    // Corners whose distance out from the centre differs by less than this are equally far out.
    static constexpr float SameReachM = 0.001f;

    // The vertex of `vertices` (in the space that `toWorld` carries to the world) nearest to `hit`; the
    // first one found wins a tie. Without vertices the hit itself, at distance 0.
    static CornerSnap Nearest(std::span<const glm::vec3> vertices, const glm::mat4& toWorld, glm::vec3 hit);
    // The outer corner under the fingertip (above), or none.
    static std::optional<CornerSnap> Outermost(std::span<const Part> parts, glm::vec3 hit, glm::vec3 centre,
                                               const ToScreen& toScreen, const Sees& sees, glm::vec2 tapPx,
                                               float radiusPx);
    // The nearest vertex of the mesh of `hitObject` or of its nearest ancestor that has one; the hit itself
    // when none has a mesh with readable vertices.
    static CornerSnap NearestOnHit(const engine::Transform& hitObject, glm::vec3 hit);
};

}  // namespace tommerly::app
