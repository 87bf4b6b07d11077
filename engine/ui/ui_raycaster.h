#pragma once

#include <glm/glm.hpp>

namespace tommerly::engine {

class Graphic;
class World;

// Finds the graphic a finger at a screen point would touch: the last one drawn (so the topmost) among the
// raycast targets on active objects whose rectangle holds the point, inside every mask above them, on the
// canvases that carry a graphic raycaster.
class UiRaycaster {
  public:
    static Graphic* Raycast(const World& world, glm::vec2 pixel);
};

}  // namespace tommerly::engine
