/*
 * Moves a tap's hit point onto a vertex of the model. Outermost filters box corners by screen
 * distance, then by real vertices, then by visibility, and keeps the one farthest out;
 * NearestOnHit finds a mesh by climbing from the hit object and hands it to Nearest. Distances in
 * metres are compared in world space, so vertices and corners pass through their part's matrix
 * first.
 */
#include "app/screens/drawing/corner_snap.h"

#include <array>
#include <limits>

#include "engine/render/mesh.h"
#include "engine/render/mesh_filter.h"
#include "engine/scene/game_object.h"
#include "engine/scene/transform.h"

namespace tommerly::app {

CornerSnap CornerSnap::Nearest(std::span<const glm::vec3> vertices, const glm::mat4& toWorld, glm::vec3 hit) {
    CornerSnap best{hit, 0};
    float nearest = std::numeric_limits<float>::infinity();
    for (const glm::vec3& v : vertices) {
        const glm::vec3 w = glm::vec3(toWorld * glm::vec4(v, 1));
        const float d = glm::dot(w - hit, w - hit);
        if (d < nearest) {
            nearest = d;
            best.Point = w;
        }
    }
    if (nearest < std::numeric_limits<float>::infinity()) best.DistanceM = glm::length(best.Point - hit);
    return best;
}

std::optional<CornerSnap> CornerSnap::Outermost(std::span<const Part> parts, glm::vec3 hit, glm::vec3 centre,
                                                const ToScreen& toScreen, const Sees& sees, glm::vec2 tapPx,
                                                float radiusPx) {
    std::optional<CornerSnap> best;
    float bestReach = 0;
    for (const Part& part : parts) {
        const glm::vec3 lo = part.Box.Min(), hi = part.Box.Max();
        std::array<glm::vec3, 8> world;
        std::array<bool, 8> near{};
        bool any = false;
        for (size_t i = 0; i < 8; ++i) {
            // The three low bits of i choose low or high per axis: i = 5 is high x, low y, high z.
            const glm::vec3 c{i & 1 ? hi.x : lo.x, i & 2 ? hi.y : lo.y, i & 4 ? hi.z : lo.z};
            world[i] = glm::vec3(part.ToWorld * glm::vec4(c, 1));
            near[i] = glm::length(toScreen(world[i]) - tapPx) <= radiusPx;
            any |= near[i];
        }
        if (!any) continue;
        // Only a corner the mesh really has: a truss's box has corners in the air.
        std::array<bool, 8> real{};
        for (const glm::vec3& v : part.Vertices) {
            const glm::vec3 w = glm::vec3(part.ToWorld * glm::vec4(v, 1));
            for (size_t i = 0; i < 8; ++i)
                if (near[i] && !real[i] && glm::length(w - world[i]) <= CornerToleranceM) real[i] = true;
        }
        for (size_t i = 0; i < 8; ++i) {
            // An empty sees means that no corner counts as hidden.
            if (!real[i] || (sees && !sees(world[i]))) continue;
            const float reach = glm::length(glm::vec2(world[i].x - centre.x, world[i].z - centre.z));
            const float d = glm::length(world[i] - hit);
            // With the best at reach 5 m, a corner at 5.002 m wins outright, one at 5.0005 m wins
            // only if nearer to the hit, and one at 4.9 m loses.
            const bool fartherOut = reach > bestReach + SameReachM;
            const bool asFarButNearer = reach >= bestReach - SameReachM && best && d < best->DistanceM;
            if (!best || fartherOut || asFarButNearer) {
                best = CornerSnap{world[i], d};
                bestReach = reach;
            }
        }
    }
    return best;
}

CornerSnap CornerSnap::NearestOnHit(const engine::Transform& hitObject, glm::vec3 hit) {
    for (const engine::Transform* t = &hitObject; t; t = t->Parent()) {
        const auto* filter = t->Object().GetComponent<engine::MeshFilter>();
        if (!filter || !filter->Mesh) continue;
        const engine::Mesh& mesh = *filter->Mesh;
        // The first mesh found ends the climb even when its vertices cannot be used; the hit is
        // then returned unsnapped.
        if (!mesh.IsReadable || mesh.Vertices.empty()) break;
        return Nearest(mesh.Vertices, t->LocalToWorld(), hit);
    }
    return {hit, 0};
}

}  // namespace tommerly::app
