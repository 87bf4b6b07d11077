#pragma once

#include <glm/glm.hpp>

#include <cstdint>
#include <optional>

#include "engine/physics/ray.h"
#include "engine/scene/component.h"

namespace tommerly::engine {

enum class CameraClear { SolidColor, Depth, Nothing };

// A perspective camera looking along its object's forward (+z) axis, y up, x right. Screen points are pixels
// from the bottom-left corner of the platform screen.
class Camera : public Component {
  public:
    float FieldOfView = 60;  // vertical, degrees
    float NearClipPlane = 0.3f;
    float FarClipPlane = 1000;
    float Depth = 0;  // cameras draw in ascending depth
    uint32_t CullingMask = 0xFFFFFFFFu;
    CameraClear ClearFlags = CameraClear::SolidColor;
    glm::vec4 BackgroundColor{0.19f, 0.3f, 0.47f, 1};
    // A projection given from outside (an AR device's view) instead of the one made from the field of view.
    std::optional<glm::mat4> ProjectionOverride;

    // The screen the camera draws to, in pixels.
    glm::vec2 PixelSize() const;
    float Aspect() const;

    glm::mat4 ViewMatrix() const;
    glm::mat4 ProjectionMatrix() const;

    // A ray from the near plane through the screen point.
    Ray ScreenPointToRay(glm::vec2 pixel) const;
    // (x, y) in pixels and z the distance in front of the camera (negative behind it).
    glm::vec3 WorldToScreenPoint(glm::vec3 world) const;

    // The active, enabled camera on the object tagged "MainCamera", if any.
    static Camera* Main(const World& world);
};

}  // namespace tommerly::engine
