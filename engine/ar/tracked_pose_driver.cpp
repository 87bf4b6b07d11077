/*
 * Copies the device's pose into the object's local transform through Apply, which reads the inputs
 * afresh on each call. By default it runs in Update and again before rendering; the second
 * subscription lasts from enabling to disabling.
 */
#include "engine/ar/tracked_pose_driver.h"

#include "engine/ar/ar_device.h"
#include "engine/platform/platform.h"
#include "engine/scene/game_object.h"
#include "engine/scene/world.h"

namespace tommerly::engine {

void TrackedPoseDriver::OnEnable() {
    _beforeRender = GetWorld().BeforeRender().Subscribe([this] {
        if (Updates != UpdateType::Update) Apply();
    });
}

void TrackedPoseDriver::OnDisable() {
    _beforeRender.Reset();
}

void TrackedPoseDriver::Update() {
    if (Updates != UpdateType::BeforeRender) Apply();
}

void TrackedPoseDriver::Apply() {
    const ArDevice* d = GetPlatform().Ar;
    if (!d) return;
    int state = TrackingPositionAndRotation;
    if (!TrackingStateInput.Binding.empty()) {
        const auto s = d->ReadInteger(TrackingStateInput.Binding);
        // A bound state that can't be read counts as untracked, so the object keeps its last pose.
        state = s.value_or(TrackingNone);
    }
    Transform& t = GetTransform();
    if (Tracking != TrackingType::RotationOnly && (state & TrackingPosition))
        if (const auto p = d->ReadVector3(PositionInput.Binding)) t.SetLocalPosition(*p);
    if (Tracking != TrackingType::PositionOnly && (state & TrackingRotation))
        if (const auto r = d->ReadQuaternion(RotationInput.Binding)) t.SetLocalRotation(*r);
}

}  // namespace tommerly::engine
