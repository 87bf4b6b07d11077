/*
 * Ties scene objects to device anchors. An enabled ArAnchor registers with the manager found in
 * the world, which tries at once to make a device anchor from the object's pose and tries again in
 * each Update until it succeeds. From then on Update reads the tracked pose and moves the object
 * to it. Poses cross between world and session space through the XrOrigin on the manager's own
 * object.
 */
#include "engine/ar/ar_anchor_manager.h"

#include <algorithm>
#include <cmath>

#include "engine/ar/ar_anchor.h"
#include "engine/ar/ar_device.h"
#include "engine/ar/xr_origin.h"
#include "engine/platform/platform.h"
#include "engine/scene/game_object.h"
#include "engine/scene/world.h"

namespace tommerly::engine {

void ArAnchor::OnEnable() {
    if (_manager) return;
    if (auto* m = GetWorld().FindComponent<ArAnchorManager>()) m->Add(this);
}

void ArAnchor::OnDisable() {
    if (_manager) _manager->Remove(this);
}

void ArAnchor::OnDestroy() {
    // After OnDisable has removed the anchor, _manager is null and this does nothing.
    if (_manager) _manager->Remove(this);
}

void ArAnchor::Forget() {
    _manager = nullptr;
    _id = {};
    _tracking = TrackingState::None;
}

void ArAnchorManager::Awake() {
    _origin = Object().GetComponent<XrOrigin>();
}

XrOrigin* ArAnchorManager::Origin() {
    // Looked up on demand too, since an anchor may register before Awake has run.
    if (!_origin) _origin = Object().GetComponent<XrOrigin>();
    return _origin;
}

void ArAnchorManager::Add(ArAnchor* a) {
    a->_manager = this;
    _anchors.push_back(a);
    TryMake(*a);
}

void ArAnchorManager::Remove(ArAnchor* a) {
    // Must come before Forget, which clears the id the device needs.
    if (ArDevice* d = GetPlatform().Ar; d && a->_id.Valid()) d->RemoveAnchor(a->_id);
    std::erase(_anchors, a);
    a->Forget();
}

void ArAnchorManager::TryMake(ArAnchor& a) {
    ArDevice* d = GetPlatform().Ar;
    XrOrigin* origin = Origin();
    if (!d || !origin || a._id.Valid()) return;
    const Transform& t = a.GetTransform();
    if (auto id = d->AddAnchor(origin->WorldToSession(Pose{t.Position(), t.Rotation()}))) {
        a._id = *id;
        a._tracking = TrackingState::Tracking;
    }
}

void ArAnchorManager::Update() {
    ArDevice* d = GetPlatform().Ar;
    XrOrigin* origin = Origin();
    if (!d || !origin) return;
    for (ArAnchor* a : _anchors) {
        if (a->IsDestroyed()) continue;
        if (!a->_id.Valid()) {
            TryMake(*a);
            continue;
        }
        Pose p;
        TrackingState tracking;
        if (!d->TryGetAnchor(a->_id, p, tracking)) {
            // The session forgot it (a reset): make it again where the object stands.
            a->_id = {};
            a->_tracking = TrackingState::None;
            // With the id cleared, the next Update goes through TryMake.
            continue;
        }
        a->_tracking = tracking;
        // Moving only on a real change keeps what hangs below (the model and its colliders) from being
        // refitted every frame.
        const Pose w = origin->SessionToWorld(p);
        Transform& t = a->GetTransform();
        // A quaternion and its negative are the same rotation, so the absolute dot product is near
        // 1 when nothing has turned.
        if (glm::length(t.Position() - w.Position) > 1e-6f ||
            std::abs(glm::dot(t.Rotation(), w.Rotation)) < 1 - 1e-7f)
            t.SetPositionAndRotation(w.Position, w.Rotation);
    }
}

void ArAnchorManager::OnDestroy() {
    // Anchors that outlive the manager must not call back into it from OnDisable or OnDestroy.
    for (ArAnchor* a : _anchors)
        a->Forget();
    _anchors.clear();
}

}  // namespace tommerly::engine
