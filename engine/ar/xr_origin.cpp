/*
 * Converts poses and rays between session space and the scene, and holds the session space object
 * at the configured height on waking and on each update. Without an offset object, the origin's
 * own transform is session space.
 */
#include "engine/ar/xr_origin.h"

#include "engine/scene/game_object.h"
#include "engine/scene/transform.h"

namespace tommerly::engine {

Transform& XrOrigin::SessionSpace() const {
    return CameraFloorOffsetObject ? CameraFloorOffsetObject->GetTransform() : GetTransform();
}

Pose XrOrigin::SessionToWorld(const Pose& p) const {
    const Transform& s = SessionSpace();
    return {s.TransformPoint(p.Position), glm::normalize(s.Rotation() * p.Rotation)};
}

Pose XrOrigin::WorldToSession(const Pose& p) const {
    const Transform& s = SessionSpace();
    return {s.InverseTransformPoint(p.Position), glm::normalize(glm::inverse(s.Rotation()) * p.Rotation)};
}

Ray XrOrigin::WorldToSession(const Ray& r) const {
    const Transform& s = SessionSpace();
    // Scale changes a vector's length, so the direction is made unit length again.
    return {s.InverseTransformPoint(r.Origin), glm::normalize(s.InverseTransformVector(r.Direction))};
}

void XrOrigin::Awake() {
    ApplyOffset();
}

void XrOrigin::Update() {
    ApplyOffset();
}

void XrOrigin::ApplyOffset() {
    if (!CameraFloorOffsetObject) return;
    Transform& t = CameraFloorOffsetObject->GetTransform();
    const glm::vec3 p = t.LocalPosition();
    // Only the height is enforced, and it is written only when it differs.
    if (p.y != CameraYOffset) t.SetLocalPosition({p.x, CameraYOffset, p.z});
}

}  // namespace tommerly::engine
