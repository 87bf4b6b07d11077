/*
 * One ray hit and its ordering; Collider is not owned, and while it is null GetTransform gives
 * null too.
 */
#pragma once

#include <glm/glm.hpp>

namespace tommerly::engine {

class BoxCollider;
class Transform;

struct RaycastHit {
    float Distance = 0;
    glm::vec3 Point{0};
    glm::vec3 Normal{0};
    BoxCollider* Collider = nullptr;
    Transform* GetTransform() const;
};

// Orders hits nearest first.
struct HitComparer {
    bool operator()(const RaycastHit& a, const RaycastHit& b) const { return a.Distance < b.Distance; }
};

}  // namespace tommerly::engine
