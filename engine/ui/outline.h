#pragma once

#include <glm/glm.hpp>

#include "engine/scene/component.h"

namespace tommerly::engine {

// Draws its object's graphic four more times behind it, shifted diagonally by `EffectDistance` (units) in
// `EffectColor`: a border around a fill, a rim around text.
class Outline : public Component {
  public:
    glm::vec4 EffectColor{0, 0, 0, 0.5f};
    glm::vec2 EffectDistance{1, -1};
};

}  // namespace tommerly::engine
