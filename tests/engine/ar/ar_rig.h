/*
 * Gives the AR tests a ready-made scene on simulated hardware, moved on frame by frame as a test
 * asks. The constructor hands the device to the platform, builds the objects and wires them to
 * each other. From then on a test changes things through Device and reads what the engine made of
 * them from the component pointers. Step runs the world and closes the input frame, and
 * UntilTracking repeats it until start-up is over.
 */
#pragma once

#include <memory>

#include "engine/ar/ar_anchor_manager.h"
#include "engine/ar/ar_camera_background.h"
#include "engine/ar/ar_camera_manager.h"
#include "engine/ar/ar_plane_manager.h"
#include "engine/ar/ar_raycast_manager.h"
#include "engine/ar/ar_session.h"
#include "engine/ar/simulated_ar_device.h"
#include "engine/ar/tracked_pose_driver.h"
#include "engine/ar/xr_origin.h"
#include "engine/platform/platform.h"
#include "engine/render/camera.h"
#include "engine/scene/game_object.h"
#include "engine/scene/world.h"

namespace tommerly::testing {

// A world with the AR rig of the app (session, origin, camera offset, camera with its frame manager,
// background and pose driver) on a simulated device whose sensors are perfect unless a test says otherwise.
struct ArRig {
    explicit ArRig(uint64_t seed = 7) : Device(Platform, seed) {
        Platform.Log.SetPrinting(false);
        // Set before any component exists: an ArSession enabled on a platform without an AR
        // framework reports Unsupported at once.
        Platform.Ar = &Device;
        Device.Errors = engine::SimulatedArDevice::SensorErrors::Perfect();
        Device.Holder().AimSigmaDeg = 0;
        World = std::make_unique<engine::World>(Platform);
        engine::GameObject* s = World->CreateObject("AR Session");
        Session = s->AddComponent<engine::ArSession>();
        s->AddComponent<engine::ArInputManager>();
        OriginObject = World->CreateObject("XR Origin");
        Origin = OriginObject->AddComponent<engine::XrOrigin>();
        Raycaster = OriginObject->AddComponent<engine::ArRaycastManager>();
        Anchors = OriginObject->AddComponent<engine::ArAnchorManager>();
        Planes = OriginObject->AddComponent<engine::ArPlaneManager>();
        engine::GameObject* offset = OriginObject->CreateChild("Camera Offset");
        CameraObject = offset->CreateChild("AR Camera");
        CameraObject->SetTag("MainCamera");
        Camera = CameraObject->AddComponent<engine::Camera>();
        Frames = CameraObject->AddComponent<engine::ArCameraManager>();
        Background = CameraObject->AddComponent<engine::ArCameraBackground>();
        Driver = CameraObject->AddComponent<engine::TrackedPoseDriver>();
        Driver->PositionInput = {"ARCameraPosition", "<XRHMD>/centerEyePosition"};
        Driver->RotationInput = {"ARCameraRotation", "<XRHMD>/centerEyeRotation"};
        Driver->TrackingStateInput = {"ARCameraTrackingState", "<XRHMD>/trackingState"};
        Origin->Camera = Camera;
        Origin->CameraFloorOffsetObject = offset;
    }
    // The world goes first, while the device and the platform its components work with still
    // exist.
    ~ArRig() { World.reset(); }

    void Step(int n = 1) {
        for (int i = 0; i < n; ++i) {
            World->Step(1.0f / 60);
            Platform.Input.EndFrame();
        }
    }
    // Steps until the session tracks; false after two seconds of frames.
    bool UntilTracking() {
        for (int i = 0; i < 120; ++i) {
            // Asks the device rather than the session component, and wants the camera tracked as
            // well. The check comes before the step, so a rig that tracks already takes just the
            // two settling frames.
            if (Device.State() == engine::ArSessionState::SessionTracking &&
                Device.CameraTrackingState() != 0) {
                Step(2);  // the pose reaches the camera with the next picture
                return true;
            }
            Step();
        }
        return false;
    }
    glm::vec2 ScreenCentre() const { return {Platform.Screen.Width * 0.5f, Platform.Screen.Height * 0.5f}; }

    // The order matters: Device is constructed with Platform, so Platform has to be declared above
    // it.
    engine::Platform Platform;
    engine::SimulatedArDevice Device;
    std::unique_ptr<engine::World> World;
    // Plain pointers into what World owns; they dangle once it is reset.
    engine::ArSession* Session;
    engine::GameObject* OriginObject;
    engine::XrOrigin* Origin;
    engine::ArRaycastManager* Raycaster;
    engine::ArAnchorManager* Anchors;
    engine::ArPlaneManager* Planes;
    engine::GameObject* CameraObject;
    engine::Camera* Camera;
    engine::ArCameraManager* Frames;
    engine::ArCameraBackground* Background;
    engine::TrackedPoseDriver* Driver;
};

}  // namespace tommerly::testing
