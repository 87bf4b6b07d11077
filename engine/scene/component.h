#pragma once

#include <cstddef>
#include <memory>
#include <string>

#include "engine/scene/routine.h"
#include "engine/scene/weak_ref.h"

namespace tommerly::engine {

class GameObject;
class Transform;
class World;
class Platform;

// Behaviour attached to an object. The life cycle: Awake when it first sits on an active object, OnEnable /
// OnDisable as it or its object is switched, Start before its first Update, Update and LateUpdate every frame
// while enabled on an active object, OnDestroy at the end of the frame in which it (or its object) was
// destroyed.
class Component {
  public:
    Component() = default;
    Component(const Component&) = delete;
    Component& operator=(const Component&) = delete;
    virtual ~Component();

    GameObject& Object() const { return *_object; }
    Transform& GetTransform() const;
    World& GetWorld() const;
    Platform& GetPlatform() const;

    bool Enabled() const { return _enabled; }
    void SetEnabled(bool on);
    bool IsActiveAndEnabled() const;
    bool IsDestroyed() const { return _destroyed; }
    // What weak handles to this component share (made on first use).
    std::shared_ptr<const LifeFlag> Life() const;

    // Runs `r` at once up to its first wait, then once a frame; stopped when this component is destroyed or
    // its object is switched off.
    void StartRoutine(Routine r);
    void StopAllRoutines();

  protected:
    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    virtual void Update() {}
    virtual void LateUpdate() {}
    virtual void OnDisable() {}
    virtual void OnDestroy() {}

  private:
    friend class GameObject;
    friend class World;

    void MarkDestroyed();

    GameObject* _object = nullptr;
    bool _enabled = true;
    bool _awoken = false;
    bool _started = false;
    bool _enabledCalled = false;  // OnEnable delivered and not yet matched by OnDisable
    bool _destroyed = false;
    size_t _registryIndex = 0;
    mutable std::shared_ptr<LifeFlag> _life;
};

}  // namespace tommerly::engine
