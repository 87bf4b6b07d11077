#pragma once

#include <optional>

#include "app/sync/sync_settings.h"

namespace tommerly::engine {
class ArAnchorManager;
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
    static void Boot(engine::World& world, const std::optional<SyncSettings>& sync = std::nullopt);

    struct ArRig {
        engine::ArSession* Session = nullptr;
        engine::Camera* Camera = nullptr;
        engine::ArRaycastManager* Raycaster = nullptr;
        engine::ArAnchorManager* Anchors = nullptr;
    };
    // "AR Session", "XR Origin", "Camera Offset", "AR Camera" and "Sun" under `parent`.
    static ArRig BuildArRig(engine::GameObject& parent);
    static void AddPoseDriver(engine::GameObject& camera);
};

}  // namespace tommerly::app
