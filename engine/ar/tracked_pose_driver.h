#pragma once

#include <string>

#include "engine/scene/component.h"

namespace tommerly::engine {

// A named value input bound to a device control path.
struct InputValue {
    std::string Name;
    std::string Binding;
};

// Moves its object to the tracked device's pose.
class TrackedPoseDriver : public Component {
  public:
    enum class TrackingType { RotationAndPosition, RotationOnly, PositionOnly };
    enum class UpdateType { UpdateAndBeforeRender, Update, BeforeRender };

    TrackingType Tracking = TrackingType::RotationAndPosition;
    UpdateType Updates = UpdateType::UpdateAndBeforeRender;
    InputValue PositionInput;
    InputValue RotationInput;
    InputValue TrackingStateInput;
};

}  // namespace tommerly::engine
