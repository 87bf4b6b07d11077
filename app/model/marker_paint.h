#pragma once

#include <glm/glm.hpp>

namespace tommerly::engine {
class GameObject;
}

namespace tommerly::app {

// Flat, unlit colour for the 3D markers (anchor marker, dots, measuring line).
class MarkerPaint {
  public:
    // Gives `g`'s mesh renderer a fresh material "Helper" of its own, on the unlit shader of `g`'s platform,
    // with `c` as its colour; without that shader, only the colour of the renderer's material changes (when
    // it has one). Nothing happens to an object without a renderer, nor to none at all.
    static void Paint(engine::GameObject* g, glm::vec4 c);
};

}  // namespace tommerly::app
