#pragma once

#include "engine/scene/component.h"

namespace tommerly::engine {

// Ray casts from screen points against what the AR session has found.
class ArRaycastManager : public Component {};
// Anchors that keep objects fixed to the real world.
class ArAnchorManager : public Component {};
// Planes the AR session detects.
class ArPlaneManager : public Component {};
// Camera frames of the AR session.
class ArCameraManager : public Component {};
// Draws the device camera's picture behind the scene.
class ArCameraBackground : public Component {};

}  // namespace tommerly::engine
