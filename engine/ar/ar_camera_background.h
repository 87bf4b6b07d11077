#pragma once

#include <glm/glm.hpp>

#include <optional>

#include "engine/ar/ar_device.h"
#include "engine/scene/component.h"

namespace tommerly::engine {

// Shows the device camera's picture behind everything the AR camera draws. Sits on the AR camera; while it
// has a picture, the camera's clear colour is covered by it.
class ArCameraBackground : public Component {
  public:
    // Whether there is a picture to show this frame.
    bool BackgroundRenderingEnabled() const { return _showing; }
    // What the picture shows; false without one.
    bool TryGetView(ArCameraView& out) const;

  protected:
    void Update() override;
    void OnDisable() override { _showing = false; }

  private:
    bool _showing = false;
    std::optional<glm::vec4> _ownClear;  // the camera's clear colour while it clears transparent
};

}  // namespace tommerly::engine
