#pragma once

#include <array>
#include <cstdint>
#include <glm/glm.hpp>
#include <utility>

#include "core/model/element.h"
#include "engine/physics/raycast_hit.h"
#include "engine/scene/component.h"
#include "engine/scene/event.h"

namespace tommerly::engine {
class Camera;
class Transform;
}  // namespace tommerly::engine

namespace tommerly::app {

class ElementBundle;

// Selects the element the phone aims at: nine rays a frame (the middle of the screen, then a ring of eight),
// openings preferred over what lies in front of them, and a new element only after it has been aimed at for
// `StickyFrames` frames in a row. Looking away keeps the last selection.
class ElementPicker : public engine::Component {
  public:
    // The camera it aims with, given when it is added; the scene's main camera when none is given.
    explicit ElementPicker(engine::Camera* cam = nullptr);

    float MaxDistance = 25;  // metres
    int StickyFrames = 6;
    float SnapRadiusPx = 44;
    engine::Camera* Cam() const { return _cam.Get(); }
    uint32_t ModelLayers = 0xFFFFFFFFu;

    const core::ElementPtr& Current() const { return _current; }
    engine::Transform* CurrentTransform() const { return _currentTransform; }
    engine::Event<core::ElementPtr, engine::Transform*> SelectionChanged;

    // Gives every bound mesh under `root` a box collider around its render bounds; returns how many were
    // made. Virtual so that a test can make the collider stage fail.
    virtual int BuildColliders(engine::Transform& root);

    std::pair<core::ElementPtr, engine::Transform*> Sample();
    std::pair<core::ElementPtr, engine::Transform*> Cast(glm::vec2 screenPoint);

  protected:
    void Awake() override;
    void Update() override;

  private:
    engine::WeakRef<engine::Camera> _cam;
    ElementBundle* _bundle = nullptr;
    core::ElementPtr _current;
    engine::Transform* _currentTransform = nullptr;
    core::ElementPtr _candidate;
    int _candidateFrames = 0;
    std::array<engine::RaycastHit, 16> _hits{};
};

}  // namespace tommerly::app
