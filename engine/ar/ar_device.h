#pragma once

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "engine/ar/ar_camera_frame.h"
#include "engine/ar/ar_depth_frame.h"
#include "engine/ar/ar_plane_data.h"
#include "engine/ar/ar_raycast_hit.h"
#include "engine/ar/ar_session_state.h"
#include "engine/ar/not_tracking_reason.h"
#include "engine/ar/pose.h"
#include "engine/ar/trackable_type.h"
#include "engine/ar/tracking_state.h"
#include "engine/physics/ray.h"

namespace tommerly::engine {

class World;

// What the device gives the camera background to draw: the scene the camera sees, from where, and the sky
// behind it.
struct ArCameraView {
    World* Scene = nullptr;
    Pose Eye;  // in the scene's own frame
    float VerticalFovDeg = 60;
    glm::vec4 Sky{0.62f, 0.74f, 0.86f, 1};
};

// The AR framework of the device: availability and session state, the tracked camera, camera frames, plane
// detection, the point cloud, ray casts and anchors. Poses and rays are in session space (the tracking space;
// the XR origin carries it into the world). The session component drives it once a frame on the main thread;
// nothing here runs on another thread. The desktop build's implementation is the simulated device; a phone
// build puts the phone's AR services behind the same calls.
class ArDevice {
  public:
    virtual ~ArDevice() = default;

    // Session life: start (check availability, install when needed, initialise, track), pause, and reset
    // (forget every trackable and initialise again).
    virtual void StartSession() = 0;
    virtual void StopSession() = 0;
    virtual void ResetSession() = 0;
    // Moves the device on by `dt` seconds of real time.
    virtual void Advance(double dt) = 0;

    virtual ArSessionState State() const = 0;
    virtual NotTrackingReason Reason() const = 0;

    // The camera's centre-eye pose as last tracked, and which parts of it are valid now.
    virtual Pose CameraPose() const = 0;
    virtual int CameraTrackingState() const = 0;  // InputTrackingState flags
    // The latest camera picture; none before the first.
    virtual std::optional<ArCameraFrame> LatestFrame() const = 0;
    // What the camera sees, for drawing behind the scene; false when there is no picture.
    virtual bool TryGetCameraView(ArCameraView& out) const = 0;
    // Whether the system puts the camera's picture under the app's frame itself (a browser's AR session):
    // the AR camera then clears to transparent instead of drawing a picture.
    virtual bool PictureComposited() const { return false; }

    // The person tapped to see AR. A framework that grants a session only from a user's gesture (a
    // browser) asks for it now; one that runs from the start has nothing to do.
    virtual void RequestFromGesture() {}
    // Poses stay in one tracking space for as long as this number does. A framework that begins a space
    // with no relation to the last (a browser's new AR session) counts on, and a point set before means
    // nothing after.
    virtual uint64_t TrackingSpace() const { return 1; }
    // Whether the AR is a browser's, so that a refusal can say what to do in one.
    virtual bool InBrowser() const { return false; }

    // Depth: whether the device can give it at all, asking for it (off at start, since it costs), and the
    // latest picture, valid until the next Advance (none without depth or before the first). A phone build
    // gives WebXR's depth sensing where the browser offers it.
    virtual bool DepthSupported() const { return false; }
    virtual void SetDepthSensing(bool /*on*/) {}
    virtual const ArDepthFrame* LatestDepth() const { return nullptr; }

    // Horizontal plane detection on or off (on at start).
    virtual void SetPlaneDetection(bool on) = 0;
    virtual const std::vector<ArPlaneData>& Planes() const = 0;

    // Clears `out` and fills it with what the ray meets, nearest first. Nothing while not tracking.
    virtual void Raycast(const Ray& sessionRay, TrackableType mask, std::vector<ArRaycastHit>& out) = 0;

    // Anchors: fixed to the real world where they were made. Making one needs tracking.
    virtual std::optional<TrackableId> AddAnchor(const Pose& sessionPose) = 0;
    virtual bool RemoveAnchor(TrackableId id) = 0;
    virtual bool TryGetAnchor(TrackableId id, Pose& out, TrackingState& tracking) const = 0;

    // The device as an input device, while an input manager has registered it: "<XRHMD>/centerEyePosition"
    // (3-vector), "<XRHMD>/centerEyeRotation" (quaternion), "<XRHMD>/trackingState" (integer flags) and
    // "<XRHMD>/isTracked" (integer 0 or 1). Unknown paths give nothing.
    void SetInputRegistered(bool on) { _inputRegistered = on; }
    bool InputRegistered() const { return _inputRegistered; }
    std::optional<glm::vec3> ReadVector3(std::string_view path) const;
    std::optional<glm::quat> ReadQuaternion(std::string_view path) const;
    std::optional<int> ReadInteger(std::string_view path) const;

  private:
    bool _inputRegistered = false;
};

}  // namespace tommerly::engine
