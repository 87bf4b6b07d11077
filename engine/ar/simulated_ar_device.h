#pragma once

#include <glm/glm.hpp>

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <vector>

#include "engine/ar/ar_device.h"
#include "engine/ar/device_holder.h"
#include "engine/ar/simulated_depth_sensor.h"
#include "engine/ar/simulated_site.h"

namespace tommerly::engine {

class Input;
class Platform;

// The desktop build's AR framework: a phone held by a person on a simulated site. It behaves as a phone's
// tracker does, errors included. The session checks availability (and installs when needed), initialises,
// then tracks; the camera delivers frames at its own rate with nanosecond timestamps; the ground becomes a
// plane once the camera has looked at it for a while, and its outline grows with what the camera sees; the
// point cloud gathers points on every surface in view. Tracking is not perfect: the reported pose jitters
// from frame to frame, the tracking frame drifts from the site as the person walks (a random walk per metre),
// a found plane sits a little above or below the real ground, and a person aiming the middle of the screen at
// a point is off by a little. Tracking is lost by itself on fast motion and when the camera sees nothing, and
// tests can put the session into any state.
class SimulatedArDevice : public ArDevice {
  public:
    enum class Support { Supported, Unsupported, NeedsInstall };

    // One standard deviation each.
    struct SensorErrors {
        float PlaneHeightM = 0.003f;    // of a found plane's height, fixed when it is found
        float PoseJitterM = 0.002f;     // of the reported position, each camera frame, each axis
        float PoseJitterDeg = 0.03f;    // of the reported rotation, each camera frame, about each axis
        float DriftM = 0.002f;          // horizontal drift per √(metre walked), each axis
        float DriftVerticalM = 0.001f;  // vertical drift per √(metre walked)
        float DriftYawDeg = 0.01f;      // turn of the tracking frame per √(metre walked)
        float FeatureDepth = 0.01f;     // of a point-cloud point along the view, as a share of its range

        static SensorErrors Perfect() { return {0, 0, 0, 0, 0, 0, 0}; }
    };

    SimulatedArDevice(Platform& platform, uint64_t seed);
    ~SimulatedArDevice() override;

    SimulatedSite& Site() { return *_site; }
    const SimulatedSite& Site() const { return *_site; }
    DeviceHolder& Holder() { return _holder; }
    // The device's own randomness, for the person's aim among other things.
    std::mt19937_64& Random() { return _rng; }

    Support Availability = Support::Supported;
    bool InstallWhenNeeded = true;  // the user agrees to install the AR software when asked
    double CheckSeconds = 0.1;
    double InstallSeconds = 1.5;
    double InitialiseSeconds = 0.5;
    double RelocaliseSeconds = 0.3;
    float CameraFps = 30;
    float VerticalFovDeg = 60;
    float PlaneAfterSeconds = 0.5f;  // of looking at the ground before it becomes a plane
    float PlaneRangeM = 6;           // how far away the tracker can make out the ground
    float FeatureRangeM = 8;
    float MaxSpeedMps = 3;  // faster motion loses tracking for a moment
    float MaxTurnRadPerS = 4;
    float AmbientLux = 1000;  // below 10 lux tracking is lost
    SensorErrors Errors;
    // A tracker's sense of scale is off by a fixed share for the whole session: with 0.01 every distance it
    // reports is 1 % too long, about the session's starting origin (where the site's origin is).
    float ScaleError = 0;
    // The depth camera; `DepthAvailable` false makes a phone without one.
    SimulatedDepthSensor Depth;
    bool DepthAvailable = true;
    // When set, the holder walks by these keys every frame (the window).
    const Input* Keys = nullptr;

    // Holds tracking lost for `reason` until it is cleared with None (then the session relocalises).
    void SetCondition(NotTrackingReason reason) { _condition = reason; }
    NotTrackingReason Condition() const { return _condition; }
    // Holds the session in exactly this state until released; the state machine goes on from there.
    void HoldState(ArSessionState state, NotTrackingReason reason = NotTrackingReason::None);
    void ReleaseState() { _held.reset(); }

    // What the simulation knows and the app does not.
    // The tracking frame's drift (a turn and a shift, applied after the scale error).
    const Pose& SiteToSession() const { return _drift; }
    glm::vec3 SiteToSessionPoint(glm::vec3 sitePoint) const {
        return _drift.Apply(sitePoint * (1 + ScaleError));
    }
    glm::vec3 SessionToSitePoint(glm::vec3 sessionPoint) const {
        return _drift.Inverse().Apply(sessionPoint) / (1 + ScaleError);
    }
    Pose TrueCameraPose() const { return _holder.DevicePose(); }
    bool SessionRunning() const { return _running; }
    double Seconds() const { return _time; }
    size_t FeaturePointCount() const { return _points.size(); }

    // ArDevice
    void StartSession() override;
    void StopSession() override;
    void ResetSession() override;
    void Advance(double dt) override;
    ArSessionState State() const override { return _state; }
    NotTrackingReason Reason() const override { return _reason; }
    Pose CameraPose() const override { return _reported; }
    int CameraTrackingState() const override;
    std::optional<ArCameraFrame> LatestFrame() const override { return _frame; }
    bool TryGetCameraView(ArCameraView& out) const override;
    bool DepthSupported() const override { return DepthAvailable; }
    void SetDepthSensing(bool on) override { _depthOn = on && DepthAvailable; }
    const ArDepthFrame* LatestDepth() const override { return _depth ? &*_depth : nullptr; }
    void SetPlaneDetection(bool on) override { _planeDetection = on; }
    const std::vector<ArPlaneData>& Planes() const override { return _planes; }
    void Raycast(const Ray& sessionRay, TrackableType mask, std::vector<ArRaycastHit>& out) override;
    std::optional<TrackableId> AddAnchor(const Pose& sessionPose) override;
    bool RemoveAnchor(TrackableId id) override;
    bool TryGetAnchor(TrackableId id, Pose& out, TrackingState& tracking) const override;

  private:
    void Go(ArSessionState s, NotTrackingReason r);
    void StepState(double dt);
    NotTrackingReason Trouble() const;
    void Drift(float moved, const Pose& now);
    void CameraFrame(double period);
    Ray TrueRay(glm::vec2 viewport01) const;
    void SeeGround(const std::vector<glm::vec3>& sessionPoints, double period);
    void RebuildGroundOutline();
    TrackableId NextId() { return {++_lastId}; }
    float Normal(float sigma);

    Platform& _platform;
    std::unique_ptr<SimulatedSite> _site;
    DeviceHolder _holder;
    std::mt19937_64 _rng;

    ArSessionState _state = ArSessionState::None;
    NotTrackingReason _reason = NotTrackingReason::None;
    struct Held {
        ArSessionState state;
        NotTrackingReason reason;
    };
    std::optional<Held> _held;
    NotTrackingReason _condition = NotTrackingReason::None;
    bool _running = false;
    double _time = 0;
    double _timer = 0;  // in the current state
    double _motionUntil = -1;
    double _blindFor = 0;

    Pose _drift;  // site → session
    Pose _reported;
    bool _hasPose = false;
    std::optional<ArCameraFrame> _frame;
    double _frameClock = 0;
    uint64_t _frames = 0;
    int64_t _lastTimestampNs = 0;

    bool _planeDetection = true;
    std::vector<ArPlaneData> _planes;
    std::vector<glm::vec3> _groundPending;  // session points seen before the ground became a plane
    std::vector<glm::vec2> _groundHull;     // session (x, z), counter-clockwise
    float _groundHeight = 0;
    double _groundSeen = 0;

    std::vector<glm::vec3> _points;  // the point cloud, session space
    size_t _nextPoint = 0;
    TrackableId _cloudId;

    bool _depthOn = false;
    std::optional<ArDepthFrame> _depth;
    std::mt19937_64 _depthRng;  // its own, so that turning depth on leaves every other draw as it was

    std::map<uint64_t, Pose> _anchors;
    uint64_t _lastId = 0;
};

}  // namespace tommerly::engine
