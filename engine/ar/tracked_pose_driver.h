#pragma once

#include <string>

#include "engine/scene/component.h"
#include "engine/scene/event.h"

namespace tommerly::engine {

// A named value input bound to a device control path.
struct InputValue {
    std::string Name;
    std::string Binding;
};

// Moves its object (locally, below the XR origin's session space) to the tracked device's pose, read through
// its three inputs. Only the parts the tracking-state input reports as valid are applied; an unbound
// tracking state counts as fully tracked, an unbound or unreadable position or rotation is left alone.
class TrackedPoseDriver : public Component {
  public:
    enum class TrackingType { RotationAndPosition, RotationOnly, PositionOnly };
    enum class UpdateType { UpdateAndBeforeRender, Update, BeforeRender };

    TrackingType Tracking = TrackingType::RotationAndPosition;
    UpdateType Updates = UpdateType::UpdateAndBeforeRender;
    InputValue PositionInput;
    InputValue RotationInput;
    InputValue TrackingStateInput;

  protected:
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

  private:
    void Apply();
    Subscription _beforeRender;
};

}  // namespace tommerly::engine
