#pragma once

#include <optional>

#include "app/sync/sync_settings.h"
#include "app/work/project_source.h"

namespace tommerly::engine {
class ArAnchorManager;
class ArCameraBackground;
class ArCameraManager;
class ArRaycastManager;
class ArSession;
class Camera;
class GameObject;
class World;
}  // namespace tommerly::engine

namespace tommerly::app {

// Builds the whole object graph in code at start and connects the components; there is no scene file.
class SceneBootstrap {
  public:
    // Once at application start; does nothing when an app root already exists. With `sync` the outbox
    // goes to that service and the team's verdicts come back into the model project's log; without it
    // everything stays on the device.
    // With `source` the scene works on that project of the service and its downloaded package, signed in
    // as the service's account. The service client and the project switch, when the world has them (they
    // live beside the scene, kept across a rebuild), are connected to the home, sign-in and sales screens.
    static void Boot(engine::World& world, const std::optional<SyncSettings>& sync = std::nullopt,
                     const ProjectSource* source = nullptr);

    struct ArRig {
        engine::ArSession* Session = nullptr;
        engine::Camera* Camera = nullptr;
        engine::ArRaycastManager* Raycaster = nullptr;
        engine::ArAnchorManager* Anchors = nullptr;
        engine::ArCameraManager* Frames = nullptr;  // the AR camera's
        engine::ArCameraBackground* Background = nullptr;
    };
    // "AR Session", "XR Origin", "Camera Offset", "AR Camera" and "Sun" under `parent`.
    static ArRig BuildArRig(engine::GameObject& parent);
    static void AddPoseDriver(engine::GameObject& camera);

    // A run that opened its project at start (`--open`) goes straight to placing it on site: the home
    // screen and the drawing are passed by, as if the person had opened the project and chosen AR.
    static void StartInAr(engine::World& world);
};

}  // namespace tommerly::app
