#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "engine/scene/event.h"
#include "engine/scene/weak_ref.h"

namespace tommerly::engine {
class ArCameraManager;
class ArDevice;
class ArSession;
}  // namespace tommerly::engine

namespace tommerly::app {

// Watches whether AR knows where the phone is well enough to set an anchor point: the session's state and
// reason (the device's, without a session), and whether the camera still delivers new pictures, since a
// tracking state can outlive the pictures it came from (see `ArReadiness`).
class ArWatch {
  public:
    ArWatch() = default;
    ArWatch(const ArWatch&) = delete;
    ArWatch& operator=(const ArWatch&) = delete;

    // Watches `session` and the pictures of `frames` (either may be null); `now` gives the unscaled time.
    // A second call moves the watch to the new source.
    void Bind(engine::ArSession* session, engine::ArCameraManager* frames, std::function<double()> now);
    // Stops watching the pictures.
    void Stop() { _onFrame.Reset(); }

    // Absent when a point can be set at unscaled time `now`; else the sentence that says what to do.
    // `device` stands in for a session that was never bound.
    std::optional<std::string> WhyNot(double now, const engine::ArDevice* device) const;

  private:
    engine::WeakRef<engine::ArSession> _session;
    engine::WeakRef<engine::ArCameraManager> _frames;
    std::function<double()> _now;
    // When the last new picture came (−1: none yet), and its timestamp, which tells a new one from a repeat.
    double _lastFrameAt = -1;
    int64_t _lastFrameNs = 0;
    engine::Subscription _onFrame;
};

}  // namespace tommerly::app
