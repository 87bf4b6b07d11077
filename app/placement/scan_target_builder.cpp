#include "app/placement/scan_target_builder.h"

#include <glm/glm.hpp>

#include <vector>

#include "app/model/element_bundle.h"
#include "engine/render/mesh.h"
#include "engine/render/mesh_filter.h"
#include "engine/scene/game_object.h"
#include "engine/scene/transform.h"

namespace tommerly::app {

core::ScanTarget ScanTargetBuilder::FromModel(const engine::Transform& modelRoot) {
    std::vector<engine::MeshFilter*> filters;
    modelRoot.Object().GetComponentsInChildren(filters, true);
    const glm::mat4 rootFromWorld = modelRoot.WorldToLocal();
    const float k = ElementBundle::FileUnitsToMetres;
    std::vector<core::ScanTarget::Triangle> triangles;
    for (const engine::MeshFilter* f : filters) {
        if (!f->Mesh || !f->Mesh->IsReadable) continue;
        const engine::Mesh& m = *f->Mesh;
        const glm::mat4 toModel = rootFromWorld * f->Object().GetTransform().LocalToWorld();
        const glm::mat3 normalToModel = glm::transpose(glm::inverse(glm::mat3(toModel)));
        const bool normals = m.Normals.size() == m.Vertices.size();
        auto point = [&](uint32_t i) {
            const glm::vec3 p = glm::vec3(toModel * glm::vec4(m.Vertices[i], 1)) * k;
            return core::P3(p.x, p.y, p.z);
        };
        for (size_t t = 0; t + 2 < m.Triangles.size(); t += 3) {
            const uint32_t a = m.Triangles[t], b = m.Triangles[t + 1], c = m.Triangles[t + 2];
            core::ScanTarget::Triangle tri{point(a), point(b), point(c), std::nullopt};
            if (normals) {
                const glm::vec3 n = normalToModel * (m.Normals[a] + m.Normals[b] + m.Normals[c]);
                if (glm::length(n) > 1e-6f) tri.Normal = core::P3(n.x, n.y, n.z);
            }
            triangles.push_back(tri);
        }
    }
    return core::ScanTarget::FromTriangles(triangles, BandTopM);
}

}  // namespace tommerly::app
