#pragma once

#include "engine/ar/ar_session_state.h"
#include "engine/ar/not_tracking_reason.h"
#include "engine/scene/component.h"
#include "engine/scene/event.h"

namespace tommerly::engine {

class ArDevice;

// The AR session: runs the device's AR framework while enabled (pauses it while disabled) and moves it on
// once a frame, before the other AR components read it. Without an AR framework on the platform the session
// reports Unsupported once enabled.
class ArSession : public Component {
  public:
    ArSessionState State() const;
    NotTrackingReason Reason() const;
    ArDevice* Device() const;
    // Forgets every plane, point and anchor and initialises tracking again.
    void Reset();

    // Raised in the frame in which the state changed.
    Event<ArSessionState> StateChanged;

  protected:
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

  private:
    ArSessionState _lastState = ArSessionState::None;
};

// Registers the device as an input device while enabled, so that bindings such as
// "<XRHMD>/centerEyePosition" read its tracked pose.
class ArInputManager : public Component {
  protected:
    void OnEnable() override;
    void OnDisable() override;
};

}  // namespace tommerly::engine
