#pragma once

#include "engine/ar/pose.h"
#include "engine/physics/ray.h"
#include "engine/scene/component.h"

namespace tommerly::engine {

class Camera;
class GameObject;
class Transform;

// The AR world's origin: where session space (the tracking space) sits in the scene. Session space is the
// camera's floor-offset object, which the origin lifts by `CameraYOffset`; the tracked camera hangs below it,
// so its local pose is the tracked pose. Move or turn the origin to move everything tracked with it.
class XrOrigin : public Component {
  public:
    engine::Camera* Camera = nullptr;
    GameObject* CameraFloorOffsetObject = nullptr;
    float CameraYOffset = 0;  // metres; 0 when the device tracks from the floor

    // The transform that session poses are relative to.
    Transform& SessionSpace() const;
    Pose SessionToWorld(const Pose& p) const;
    Pose WorldToSession(const Pose& p) const;
    Ray WorldToSession(const Ray& r) const;

  protected:
    void Awake() override;
    void Update() override;

  private:
    void ApplyOffset();
};

}  // namespace tommerly::engine
