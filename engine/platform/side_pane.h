#pragma once

#include <glm/glm.hpp>

namespace tommerly::engine {

class Texture;

// A picture the desktop window shows beside the phone's screen, outside it, with clicks of its own: the
// simulator's view of what the phone cannot show. The host sizes the picture and asks for it every frame it
// draws; clicks come in the picture's pixels from its top left.
class SidePane {
  public:
    virtual ~SidePane() = default;
    // Paints the whole picture, at the size it has.
    virtual void Paint(Texture& into) = 0;
    virtual void Click(glm::vec2 pixel, glm::ivec2 size) = 0;
};

}  // namespace tommerly::engine
