/*
 * Carries a component's enabled state and its weak-handle flag, and forwards the rest to the
 * owning object and its world. Callbacks go through World::Guard. `_enabledCalled` is shared with
 * GameObject, so whichever side delivers OnEnable, the other can pair it with OnDisable.
 */
#include "engine/scene/component.h"

#include "engine/scene/game_object.h"
#include "engine/scene/world.h"

namespace tommerly::engine {

Component::~Component() {
    if (_life) _life->Alive = false;
}

std::shared_ptr<const LifeFlag> Component::Life() const {
    // A flag first requested after destruction starts out dead.
    if (!_life) _life = std::make_shared<LifeFlag>(LifeFlag{!_destroyed});
    return _life;
}

void Component::MarkDestroyed() {
    _destroyed = true;
    if (_life) _life->Alive = false;
}

Transform& Component::GetTransform() const {
    return _object->GetTransform();
}

World& Component::GetWorld() const {
    return _object->GetWorld();
}

Platform& Component::GetPlatform() const {
    return _object->GetWorld().GetPlatform();
}

bool Component::IsActiveAndEnabled() const {
    return _enabled && !_destroyed && _object->ActiveInHierarchy();
}

void Component::SetEnabled(bool on) {
    if (on == _enabled) return;
    _enabled = on;
    // On an inactive object only the flag changes; GameObject::PropagateActive reads it on
    // reactivation.
    if (_destroyed || !_object->ActiveInHierarchy()) return;
    World& w = GetWorld();
    if (on && !_enabledCalled) {
        // Set before the call, so an OnEnable that disables its own component still gets
        // OnDisable.
        _enabledCalled = true;
        w.Guard(this, "OnEnable", &Component::OnEnable);
        w.QueueStart(this);
    } else if (!on && _enabledCalled) {
        _enabledCalled = false;
        w.Guard(this, "OnDisable", &Component::OnDisable);
    }
}

void Component::StartRoutine(Routine r) {
    GetWorld().StartRoutine(this, std::move(r));
}

void Component::StopAllRoutines() {
    GetWorld().StopRoutines(this);
}

}  // namespace tommerly::engine
