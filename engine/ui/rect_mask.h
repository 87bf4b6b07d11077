#pragma once

#include "engine/scene/component.h"

namespace tommerly::engine {

// Clips everything under its object to the object's rectangle, for drawing and for touches.
class RectMask : public Component {};

}  // namespace tommerly::engine
