#pragma once

#include "engine/scene/component.h"

namespace tommerly::engine {

class Camera;
class GameObject;

// The AR world's origin: where tracking space starts, its camera and the camera's floor-offset object.
class XrOrigin : public Component {
  public:
    engine::Camera* Camera = nullptr;
    GameObject* CameraFloorOffsetObject = nullptr;
};

}  // namespace tommerly::engine
