/*
 * Matches the device's plane list by id against the ArPlane objects already made, and sorts the
 * differences into removed, added and updated. One event then carries all three lists, and is
 * raised only if one of them has an entry. Without a device or an XrOrigin on the same object, an
 * update does nothing.
 */
#include "engine/ar/ar_plane_manager.h"

#include <algorithm>

#include "engine/ar/ar_device.h"
#include "engine/ar/ar_plane.h"
#include "engine/ar/xr_origin.h"
#include "engine/platform/platform.h"
#include "engine/scene/game_object.h"
#include "engine/scene/world.h"

namespace tommerly::engine {

glm::vec3 ArPlane::Normal() const {
    return GetTransform().Up();
}

glm::vec3 ArPlane::Center() const {
    return GetTransform().Position();
}

ArPlane* ArPlaneManager::GetPlane(TrackableId id) const {
    for (ArPlane* p : _planes)
        if (p->Id() == id) return p;
    return nullptr;
}

void ArPlaneManager::OnEnable() {
    if (ArDevice* d = GetPlatform().Ar) d->SetPlaneDetection(true);
}

void ArPlaneManager::OnDisable() {
    if (ArDevice* d = GetPlatform().Ar) d->SetPlaneDetection(false);
}

GameObject& ArPlaneManager::TrackablesParent() {
    if (!_parent) _parent = Object().CreateChild("Trackables");
    return *_parent;
}

void ArPlaneManager::Update() {
    ArDevice* d = GetPlatform().Ar;
    auto* origin = Object().GetComponent<XrOrigin>();
    if (!d || !origin) return;
    ArPlanesChanged changes;
    const auto& found = d->Planes();
    for (ArPlane* p : _planes) {
        const bool still =
            std::any_of(found.begin(), found.end(), [&](const ArPlaneData& f) { return f.Id == p->Id(); });
        if (!still) changes.Removed.push_back(p);
    }
    // Erasing inside the loop above would upset its iteration, so the removed planes are dropped
    // here. Listeners still get these pointers below, but must not keep them past the frame.
    for (ArPlane* p : changes.Removed) {
        std::erase(_planes, p);
        GetWorld().Destroy(&p->Object());
    }
    for (const ArPlaneData& f : found) {
        ArPlane* p = GetPlane(f.Id);
        // A plane held at revision 3 is skipped while the device reports 3, and copied and moved
        // once it reports 4.
        if (p && p->_data.Revision == f.Revision) continue;
        if (!p) {
            GameObject* o = TrackablesParent().CreateChild("ARPlane " + f.Id.Text());
            p = o->AddComponent<ArPlane>();
            _planes.push_back(p);
            changes.Added.push_back(p);
        } else {
            changes.Updated.push_back(p);
        }
        // A new plane gets its id here; before this, GetPlane cannot find it.
        p->_data = f;
        const Pose w = origin->SessionToWorld(f.Center);
        p->GetTransform().SetPositionAndRotation(w.Position, w.Rotation);
    }
    if (!changes.Added.empty() || !changes.Updated.empty() || !changes.Removed.empty())
        PlanesChanged.Raise(changes);
}

}  // namespace tommerly::engine
