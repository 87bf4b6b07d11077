/*
 * Ties the device's session to the component's life: enabling starts it, disabling stops it, and
 * each update advances it and then reports a changed state.
 */
#include "engine/ar/ar_session.h"

#include "engine/ar/ar_device.h"
#include "engine/platform/platform.h"
#include "engine/scene/world.h"

namespace tommerly::engine {

ArDevice* ArSession::Device() const {
    return GetPlatform().Ar;
}

ArSessionState ArSession::State() const {
    if (ArDevice* d = Device()) return d->State();
    // Without a device the component's own switch decides. Since _lastState starts as None, the
    // first update then raises Unsupported, once.
    return IsActiveAndEnabled() ? ArSessionState::Unsupported : ArSessionState::None;
}

NotTrackingReason ArSession::Reason() const {
    if (ArDevice* d = Device()) return d->Reason();
    return IsActiveAndEnabled() ? NotTrackingReason::Unsupported : NotTrackingReason::None;
}

void ArSession::Reset() {
    if (ArDevice* d = Device()) d->ResetSession();
}

void ArSession::OnEnable() {
    if (ArDevice* d = Device()) d->StartSession();
}

void ArSession::OnDisable() {
    if (ArDevice* d = Device()) d->StopSession();
}

void ArSession::Update() {
    if (ArDevice* d = Device()) d->Advance(GetWorld().Time().DeltaTime);
    // Read after the device has advanced, so a change is raised in the same frame. If the state
    // moves twice between two updates, only the last value is seen.
    const ArSessionState now = State();
    if (now != _lastState) {
        _lastState = now;
        StateChanged.Raise(now);
    }
}

void ArInputManager::OnEnable() {
    if (ArDevice* d = GetPlatform().Ar) d->SetInputRegistered(true);
}

void ArInputManager::OnDisable() {
    if (ArDevice* d = GetPlatform().Ar) d->SetInputRegistered(false);
}

}  // namespace tommerly::engine
