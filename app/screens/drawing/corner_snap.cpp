#include "app/screens/drawing/corner_snap.h"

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

CornerSnap CornerSnap::ForHit(const engine::Transform& hitObject, glm::vec3 hit) {
    for (const engine::Transform* t = &hitObject; t; t = t->Parent()) {
        const auto* filter = t->Object().GetComponent<engine::MeshFilter>();
        if (!filter || !filter->Mesh) continue;
        const engine::Mesh& mesh = *filter->Mesh;
        if (!mesh.IsReadable || mesh.Vertices.empty()) break;
        return Nearest(mesh.Vertices, t->LocalToWorld(), hit);
    }
    return {hit, 0};
}

}  // namespace tommerly::app
