#pragma once

#include "engine/scene/component.h"

namespace tommerly::engine {

// Put on the root of an opaque UI screen that hides the whole 3D view (a full-screen page). While an object
// carrying one is active and the cover is enabled, a frame draws no 3D at all: no camera pass, no camera
// picture, only the UI on top. Screens that leave part of the view showing must not carry one.
class SceneCover : public Component {};

}  // namespace tommerly::engine
