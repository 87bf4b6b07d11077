#pragma once

#include <glm/glm.hpp>

#include <cstdint>
#include <vector>

#include "engine/physics/ray.h"

namespace tommerly::engine {

class World;

// Every triangle drawn in a scene, in world space, under a bounding-volume hierarchy: ray casts that meet
// the surfaces themselves rather than the boxes the colliders put round them (a door's gap in a plate, a
// window set back in its wall). A snapshot: made again when the scene's geometry changes.
class SiteSurfaces {
  public:
    explicit SiteSurfaces(const World& scene);

    struct Hit {
        glm::vec3 Point{0};
        glm::vec3 Normal{0, 1, 0};  // of the triangle, facing the ray's origin
        float Distance = 0;
    };
    bool Raycast(const Ray& ray, float maxDistance, Hit& hit) const;
    size_t TriangleCount() const { return _tris.size(); }

  private:
    struct Tri {
        glm::vec3 A, E1, E2;
    };
    struct Node {
        glm::vec3 Lo, Hi;
        uint32_t First;  // leaf: first triangle; inner: the right child (the left is the next node)
        uint32_t Count;  // 0 for inner nodes
    };
    uint32_t Build(uint32_t begin, uint32_t end, std::vector<glm::vec3>& centres);

    std::vector<Tri> _tris;
    std::vector<Node> _nodes;
};

}  // namespace tommerly::engine
