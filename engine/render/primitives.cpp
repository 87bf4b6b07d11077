/*
 * Generates a box and a sphere mesh in code and builds scene objects around them. Each mesh is
 * made on first request and then shared by the objects created from it, while every object gets a
 * material of its own. Creation runs from the public functions through Make, which adds the
 * filter, renderer and collider to a new child.
 */
#include "engine/render/primitives.h"

#include <cmath>
#include <glm/gtc/constants.hpp>

#include "engine/physics/box_collider.h"
#include "engine/render/material.h"
#include "engine/render/mesh.h"
#include "engine/render/mesh_filter.h"
#include "engine/render/mesh_renderer.h"
#include "engine/scene/game_object.h"

namespace tommerly::engine {

namespace {

std::shared_ptr<Mesh> MakeBox() {
    auto m = std::make_shared<Mesh>();
    m->Name = "Box";
    const glm::vec3 normals[6] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
    for (const glm::vec3& n : normals) {
        // Two axes across the face.
        const glm::vec3 a = std::abs(n.y) > 0.5f ? glm::vec3(1, 0, 0) : glm::vec3(0, 1, 0);
        // For n = (1, 0, 0), a is (0, 1, 0) and b is (0, 0, 1), so the corner (-1, -1) lands at
        // (0.5, -0.5, -0.5).
        const glm::vec3 b = glm::cross(n, a);
        const auto base = uint32_t(m->Vertices.size());
        // Corners are not shared between faces, because each face needs its own flat normal and
        // texture coordinates: 24 vertices in all.
        for (glm::vec2 c : {glm::vec2(-1, -1), glm::vec2(1, -1), glm::vec2(1, 1), glm::vec2(-1, 1)}) {
            m->Vertices.push_back(0.5f * (n + a * c.x + b * c.y));
            m->Normals.push_back(n);
            m->Uvs[0].emplace_back((c.x + 1) * 0.5f, (c.y + 1) * 0.5f, 0, 0);
        }
        for (uint32_t i : {0u, 1u, 2u, 0u, 2u, 3u})
            m->Triangles.push_back(base + i);
    }
    m->SubMeshes.push_back({0, uint32_t(m->Triangles.size())});
    m->RecalculateBounds();
    return m;
}

std::shared_ptr<Mesh> MakeSphere() {
    auto m = std::make_shared<Mesh>();
    m->Name = "Sphere";
    constexpr int rings = 16, segments = 24;
    for (int r = 0; r <= rings; ++r) {
        const float v = float(r) / rings;
        const float theta = v * glm::pi<float>();
        // Runs one step past the last segment, so the seam has two columns at the same place, one
        // with u = 0 and one with u = 1. Sharing them would squeeze the whole texture backwards
        // into the last segment. That makes 17 x 25 = 425 vertices.
        for (int s = 0; s <= segments; ++s) {
            const float u = float(s) / segments;
            const float phi = u * glm::two_pi<float>();
            const glm::vec3 n(std::sin(theta) * std::cos(phi), std::cos(theta),
                              std::sin(theta) * std::sin(phi));
            m->Vertices.push_back(n * 0.5f);
            m->Normals.push_back(n);
            m->Uvs[0].emplace_back(u, v, 0, 0);
        }
    }
    for (int r = 0; r < rings; ++r)
        for (int s = 0; s < segments; ++s) {
            // `b` lies directly below `a` on the next ring. For r = 0, s = 0 they are 0 and 25,
            // giving triangles 0, 25, 1 and 1, 25, 26. At the poles a ring shrinks to a point, so
            // one triangle of each pair there has practically no area.
            const auto a = uint32_t(r * (segments + 1) + s), b = a + segments + 1;
            for (uint32_t i : {a, b, a + 1, a + 1, b, b + 1})
                m->Triangles.push_back(i);
        }
    m->SubMeshes.push_back({0, uint32_t(m->Triangles.size())});
    m->RecalculateBounds();
    return m;
}

GameObject* Make(GameObject& parent, std::string name, std::shared_ptr<Mesh> mesh) {
    GameObject* o = parent.CreateChild(std::move(name));
    o->AddComponent<MeshFilter>()->Mesh = std::move(mesh);
    // A fresh material for each object, so recolouring one shape leaves the others alone although
    // they share the mesh.
    o->AddComponent<MeshRenderer>()->SetSharedMaterial(std::make_shared<Material>("Default", shaders::Lit));
    o->AddComponent<BoxCollider>();
    return o;
}

}  // namespace

std::shared_ptr<Mesh> Primitives::BoxMesh() {
    // Built on the first call and kept until the program ends; a change to it would show in every
    // box.
    static const std::shared_ptr<Mesh> box = MakeBox();
    return box;
}

std::shared_ptr<Mesh> Primitives::SphereMesh() {
    static const std::shared_ptr<Mesh> sphere = MakeSphere();
    return sphere;
}

GameObject* Primitives::CreateBox(GameObject& parent, std::string name) {
    return Make(parent, std::move(name), BoxMesh());
}

GameObject* Primitives::CreateSphere(GameObject& parent, std::string name) {
    return Make(parent, std::move(name), SphereMesh());
}

}  // namespace tommerly::engine
