/*
 * Casts rays in the device's session space and gives the hits back in world space. The screen
 * version makes a world ray with the origin's camera and hands it to the other one, which converts
 * both ways. A missing device, origin or camera leaves the list empty and gives false.
 */
#include "engine/ar/ar_raycast_manager.h"

#include "engine/ar/ar_device.h"
#include "engine/ar/xr_origin.h"
#include "engine/platform/platform.h"
#include "engine/render/camera.h"
#include "engine/scene/game_object.h"

namespace tommerly::engine {

void ArRaycastManager::Awake() {
    _origin = Object().GetComponent<XrOrigin>();
}

XrOrigin* ArRaycastManager::Origin() {
    // Looks again while none is known, so an XrOrigin added after Awake is still found.
    if (!_origin) _origin = Object().GetComponent<XrOrigin>();
    return _origin;
}

bool ArRaycastManager::Raycast(glm::vec2 screenPixel, std::vector<ArRaycastHit>& hits, TrackableType mask) {
    hits.clear();
    XrOrigin* origin = Origin();
    if (!origin || !origin->Camera) return false;
    return Raycast(origin->Camera->ScreenPointToRay(screenPixel), hits, mask);
}

bool ArRaycastManager::Raycast(const Ray& worldRay, std::vector<ArRaycastHit>& hits, TrackableType mask) {
    hits.clear();
    ArDevice* device = GetPlatform().Ar;
    XrOrigin* origin = Origin();
    if (!device || !origin) return false;
    device->Raycast(origin->WorldToSession(worldRay), mask, _session);
    for (const ArRaycastHit& h : _session) {
        ArRaycastHit w = h;
        w.HitPose = origin->SessionToWorld(h.HitPose);
        // Measured anew between world points, so that the distance agrees with the caller's ray
        // and not with session space.
        w.Distance = glm::length(w.HitPose.Position - worldRay.Origin);
        hits.push_back(w);
    }
    return !hits.empty();
}

}  // namespace tommerly::engine
