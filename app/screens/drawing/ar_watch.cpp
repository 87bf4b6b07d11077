#include "app/screens/drawing/ar_watch.h"

#include "app/screens/drawing/ar_readiness.h"
#include "engine/ar/ar_camera_frame.h"
#include "engine/ar/ar_camera_manager.h"
#include "engine/ar/ar_device.h"
#include "engine/ar/ar_session.h"

namespace tommerly::app {

void ArWatch::Bind(engine::ArSession* session, engine::ArCameraManager* frames, std::function<double()> now) {
    _session = session;
    _frames = frames;
    _now = std::move(now);
    _onFrame.Reset();
    if (frames)
        _onFrame = frames->FrameReceived.Subscribe([this](const engine::ArCameraFrame& frame) {
            if (frame.TimestampNs == _lastFrameNs) return;
            _lastFrameNs = frame.TimestampNs;
            _lastFrameAt = _now ? _now() : 0;
        });
}

std::optional<std::string> ArWatch::WhyNot(double now, const engine::ArDevice* device) const {
    engine::ArSessionState state = engine::ArSessionState::Unsupported;
    engine::NotTrackingReason reason = engine::NotTrackingReason::Unsupported;
    if (const engine::ArSession* s = _session.Get()) {
        state = s->State();
        reason = s->Reason();
    } else if (device) {
        state = device->State();
        reason = device->Reason();
    }
    std::optional<double> since;
    if (_lastFrameAt >= 0) since = now - _lastFrameAt;
    const engine::ArDevice* ar = device;
    if (const engine::ArSession* s = _session.Get()) ar = s->Device();
    return ArReadiness::WhyNot(state, reason, _frames.Get() != nullptr, since, ar && ar->InBrowser());
}

}  // namespace tommerly::app
