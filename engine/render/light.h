#pragma once

#include <glm/glm.hpp>

#include "engine/scene/component.h"

namespace tommerly::engine {

enum class LightType { Directional, Point };

// A light; a directional light shines along its object's forward axis.
class Light : public Component {
  public:
    LightType Type = LightType::Directional;
    float Intensity = 1;
    glm::vec3 Color{1, 1, 1};
};

}  // namespace tommerly::engine
