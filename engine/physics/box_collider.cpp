/*
 * Keeps a box listed in the world's physics while it is enabled, and flags changes of its shape so
 * that the next ray cast refits the tree.
 */
#include "engine/physics/box_collider.h"

#include "engine/physics/physics.h"
#include "engine/physics/raycast_hit.h"
#include "engine/scene/game_object.h"
#include "engine/scene/world.h"

namespace tommerly::engine {

Transform* RaycastHit::GetTransform() const {
    return Collider ? &Collider->GetTransform() : nullptr;
}

void BoxCollider::SetCenter(glm::vec3 c) {
    _center = c;
    GetWorld().GetPhysics().MarkMoved();
}

void BoxCollider::SetSize(glm::vec3 s) {
    _size = s;
    GetWorld().GetPhysics().MarkMoved();
}

void BoxCollider::OnEnable() {
    // Without this check a second call would list the box twice in Physics.
    if (_registered) return;
    _registered = true;
    GetWorld().GetPhysics().Add(this);
}

void BoxCollider::OnDisable() {
    if (!_registered) return;
    _registered = false;
    GetWorld().GetPhysics().Remove(this);
}

}  // namespace tommerly::engine
