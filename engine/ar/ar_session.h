#pragma once

#include "engine/scene/component.h"

namespace tommerly::engine {

// The AR session of the device. Tracking, states and reasons arrive with the simulated device.
class ArSession : public Component {};

// Feeds the session's input (the device pose) into the input system.
class ArInputManager : public Component {};

}  // namespace tommerly::engine
