#pragma once

#include <glm/glm.hpp>

#include <vector>

#include "engine/ui/ui_draw_list.h"

namespace tommerly::engine {

class Canvas;
class World;

// Turns every canvas of the world into one draw list per frame: graphics in scene order (a parent before
// its children, siblings in order), outlines behind their graphic, masks as clip rectangles. Fills and text
// share the glyph atlas, so a screen without pictures or nested masks is one draw call.
class UiPass {
  public:
    const UiDrawList& Build(const World& world);
    const UiDrawList& List() const { return _list; }

  private:
    std::vector<Canvas*> _canvases;
    UiDrawList _list;
};

}  // namespace tommerly::engine
