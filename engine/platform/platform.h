#pragma once

#include <functional>
#include <optional>
#include <string>

#include "engine/gltf/model_shelf.h"
#include "engine/input/input.h"
#include "engine/platform/clock.h"
#include "engine/platform/log.h"
#include "engine/platform/screen.h"
#include "engine/platform/soft_keyboard.h"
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
    // The on-screen keyboard a focused text field raises.
    tommerly::engine::SoftKeyboard Keyboard;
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

    // Asks the system to move the app's task behind the previous app (the back key on the home screen); the
    // app keeps running. How is the host's (`SetBackgroundMover`: the desktop minimises its window); without
    // one the request is only counted. Absent when it went, else why it could not. May throw what the mover
    // throws.
    std::optional<std::string> MoveToBackground() {
        ++_backgroundRequests;
        if (_mover)
            if (std::optional<std::string> failure = _mover()) return failure;
        _movedToBackground.Raise();
        return std::nullopt;
    }
    void SetBackgroundMover(std::function<std::optional<std::string>()> mover) { _mover = std::move(mover); }
    int BackgroundRequests() const { return _backgroundRequests; }
    // Raised each time the app went to the background.
    Event<>& MovedToBackground() { return _movedToBackground; }

  private:
    std::function<std::optional<std::string>()> _mover;
    Event<> _movedToBackground;
    int _backgroundRequests = 0;
};

}  // namespace tommerly::engine
