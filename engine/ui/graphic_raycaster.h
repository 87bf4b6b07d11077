#pragma once

#include "engine/scene/component.h"

namespace tommerly::engine {

// Lets the touches reach the graphics of the canvas on its object; a canvas without one only draws.
class GraphicRaycaster : public Component {};

}  // namespace tommerly::engine
