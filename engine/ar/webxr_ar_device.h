#pragma once

#include <glm/glm.hpp>

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "engine/ar/ar_device.h"

namespace tommerly::engine {

class Platform;

// The phone build's AR framework: the browser's WebXR `immersive-ar` session (web/webxr.js does the
// browser's side). The session is asked for from a user's tap (`RequestFromGesture`), since a browser grants
// one only then; while it runs the program's frames come from the session's animation frames and draw into
// its layer over the camera's picture, which the browser composites. Tracking comes from the viewer's pose,
// the app's ray from a hit-test source at the middle of the screen, planes and depth where the browser
// offers them, anchors asynchronously (not tracking until the browser has made them). The back key ends the
// session. Poses cross between WebXR's axes and the engine's with z mirrored (`WebXrAxes`).
class WebXrArDevice : public ArDevice {
  public:
    explicit WebXrArDevice(Platform& platform);
    ~WebXrArDevice() override;
    WebXrArDevice(const WebXrArDevice&) = delete;
    WebXrArDevice& operator=(const WebXrArDevice&) = delete;

    // ArDevice
    void StartSession() override;
    void StopSession() override;
    void ResetSession() override;
    void Advance(double dt) override;
    ArSessionState State() const override { return _state; }
    NotTrackingReason Reason() const override { return _reason; }
    Pose CameraPose() const override { return _pose; }
    int CameraTrackingState() const override;
    std::optional<ArCameraFrame> LatestFrame() const override { return _frame; }
    bool TryGetCameraView(ArCameraView&) const override { return false; }
    bool PictureComposited() const override { return _running; }
    void RequestFromGesture() override;
    bool InBrowser() const override { return true; }
    // Each session of the browser's is a space of its own.
    uint64_t TrackingSpace() const override { return uint64_t(_startedSeen) + 1; }
    bool DepthSupported() const override { return _depthGranted; }
    void SetDepthSensing(bool on) override;
    const ArDepthFrame* LatestDepth() const override { return _depth ? &*_depth : nullptr; }
    void SetPlaneDetection(bool on) override { _planeDetection = on; }
    const std::vector<ArPlaneData>& Planes() const override { return _planes; }
    void Raycast(const Ray& sessionRay, TrackableType mask, std::vector<ArRaycastHit>& out) override;
    std::optional<TrackableId> AddAnchor(const Pose& sessionPose) override;
    bool RemoveAnchor(TrackableId id) override;
    bool TryGetAnchor(TrackableId id, Pose& out, TrackingState& tracking) const override;

  private:
    void ReadFrame();
    void ReadPlanes(const std::vector<float>& packed);
    void ReadAnchors(const std::vector<float>& packed);
    void ReadDepth(const std::vector<float>& packed);
    void SessionGone();
    void Go(ArSessionState s, NotTrackingReason r);

    Platform& _platform;
    bool _on = false;  // StartSession called and not stopped
    bool _running = false;
    int _startedSeen = 0, _endedSeen = 0;
    bool _trackedThisSession = false;
    std::optional<double> _askedAt;  // a tap that came while the browser was still asked about AR
    static constexpr double GestureFreshSeconds = 4;
    bool _planeDetection = true;
    bool _depthGranted = false;
    ArSessionState _state = ArSessionState::None;
    NotTrackingReason _reason = NotTrackingReason::None;
    Pose _pose;
    bool _tracked = false;
    std::optional<ArCameraFrame> _frame;
    uint64_t _frames = 0;
    int64_t _lastTimestampNs = 0;
    double _clock = 0;
    std::vector<Pose> _hits;  // the screen centre's, nearest first, session space
    Pose _hitsFrom;           // the camera pose the hits were cast from
    std::vector<ArPlaneData> _planes;
    std::optional<ArDepthFrame> _depth;
    struct Anchor {
        Pose At;
        TrackingState Tracking = TrackingState::None;
        bool Browser = true;  // made by the browser; else held in session space, where it has no anchors
    };
    std::map<uint64_t, Anchor> _anchors;
    uint64_t _lastId = 0;
    std::vector<float> _scratch;
};

}  // namespace tommerly::engine
