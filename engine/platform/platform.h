#pragma once

#include <string>

#include "engine/gltf/model_shelf.h"
#include "engine/input/input.h"
#include "engine/platform/clock.h"
#include "engine/platform/log.h"
#include "engine/platform/screen.h"
#include "engine/platform/task_runner.h"
#include "engine/render/shader_registry.h"
#include "engine/scene/event.h"

namespace tommerly::engine {

class ArDevice;

// The services of the device the app runs on. The program makes one; a test makes its own and sets what it
// needs. Nothing here is global.
class Platform {
  public:
    tommerly::engine::Log Log;
    tommerly::engine::Clock Clock;
    tommerly::engine::Screen Screen;
    tommerly::engine::Input Input;
    // The read-only app package folder (a path, or an address such as jar:file://… on a device).
    std::string PackageFolder;
    // The persistent, app-private data folder.
    std::string DataFolder;
    // Shaders by name: the engine's own and those of the package folder.
    ShaderRegistry Shaders{PackageFolder};
    // The AR framework (camera tracking, planes, anchors); none on a device without AR. Not owned.
    ArDevice* Ar = nullptr;
    // A parsed model left by its first reader for the next reader of the same file.
    ModelShelf Models;
    // Background work (file reads, parsing, baking): worker threads on a device; a test may run it inline or
    // step it. Its workers are joined when the platform goes.
    TaskRunner Tasks;

    // Asks the system to move the app to the background (the back key on the home screen).
    void MoveToBackground() {
        ++_backgroundRequests;
        _movedToBackground.Raise();
    }
    int BackgroundRequests() const { return _backgroundRequests; }
    Event<>& MovedToBackground() { return _movedToBackground; }

  private:
    Event<> _movedToBackground;
    int _backgroundRequests = 0;
};

}  // namespace tommerly::engine
