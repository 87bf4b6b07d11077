#pragma once

#include <glm/glm.hpp>

#include <cstdint>
#include <span>
#include <vector>

#include "engine/physics/ray.h"
#include "engine/physics/raycast_hit.h"

namespace tommerly::engine {

class BoxCollider;

// Ray casts against the enabled box colliders. A bounding-volume hierarchy over the colliders' world boxes
// keeps a cast logarithmic in the number of colliders; it is rebuilt when colliders come or go and refitted
// when one of them moves. Casting allocates nothing.
class Physics {
  public:
    // Fills `hits` with the nearest hits within `maxDistance` on the layers of `layerMask`, nearest first,
    // and returns how many; when more colliders are crossed than `hits` holds, the nearest ones are kept.
    int Raycast(const Ray& ray, float maxDistance, uint32_t layerMask, std::span<RaycastHit> hits);

    size_t ColliderCount() const { return _colliders.size(); }

    // Called by colliders and transforms.
    void Add(BoxCollider* c);
    void Remove(BoxCollider* c);
    void MarkMoved() { _moved = true; }

  private:
    struct Prim {
        glm::vec3 lo, hi;        // world box
        glm::mat4 worldToLocal;  // of the collider's object
        glm::mat4 localToWorld;
        glm::vec3 boxLo, boxHi;  // the collider box in local space
        BoxCollider* collider;
    };
    struct Node {
        glm::vec3 lo, hi;
        uint32_t first;  // leaf: first prim index; inner: index of the right child (left is the next node)
        uint32_t count;  // 0 for inner nodes
    };

    void Sync();
    void Rebuild();
    void Refit();
    void FillPrim(Prim& p) const;
    uint32_t Build(uint32_t begin, uint32_t end);

    std::vector<BoxCollider*> _colliders;
    std::vector<Prim> _prims;
    std::vector<Node> _nodes;
    bool _structureDirty = true;
    bool _moved = false;
};

}  // namespace tommerly::engine
