#pragma once

#include <glm/glm.hpp>

#include <optional>
#include <string>

#include "engine/render/orbit_view.h"
#include "engine/scene/component.h"
#include "engine/scene/event.h"
#include "engine/scene/weak_ref.h"

namespace tommerly::engine {
class Camera;
class World;
}  // namespace tommerly::engine

namespace tommerly::app {

class ModelLoader;

// A show house's 3D model for its guest: the kept package read by a model loader of its own, on an object
// of its own beside the app's scene (the app's project and its model are never touched), drawn by a camera
// of its own on a layer of its own, orbiting the house as the drawing does. The camera clears the screen
// while the view is shown, so nothing of the site or the check shows behind the house. Main thread only.
class GuestHouseView : public engine::Component {
  public:
    static constexpr int Layer = 8;
    static constexpr glm::vec4 Background{0.86f, 0.88f, 0.90f, 1};
    static constexpr float TurnStepDeg = 45;
    // Never from below the ground: a guest looks at the house, not under it.
    static constexpr float MinPitchDeg = 5;

    // The view of the package in `folder` (model.glb and elements.json), loading from the next frame, hidden.
    static GuestHouseView* Make(engine::World& world, const std::string& folder);

    bool Ready() const { return _ready; }
    const std::optional<std::string>& Failure() const { return _failure; }
    // Ready or failed: the view has something to say.
    engine::Event<> Changed;

    // Draws the house (once it has loaded) over everything behind the screens, or stops drawing it.
    void Show(bool on);
    bool Shown() const { return _shown; }
    // The band of the screen the house is seen through, as shares of the screen's height from its bottom
    // edge: the house is framed to fit that band and drawn centred in it (the whole screen to begin with).
    void FitInto(float bottom, float top);
    // Turns the view round the house, to see its other sides.
    void Turn(float degrees);
    // A finger's drag of `pixels` (y up) turns and tilts the view as the drawing's orbit does.
    void Orbit(glm::vec2 pixels);
    const engine::OrbitView& View() const { return _view; }
    engine::Camera* Camera() const { return _camera.Get(); }

  private:
    void Loaded();
    void Frame();
    void Apply();

    ModelLoader* _loader = nullptr;
    engine::WeakRef<engine::Camera> _camera;
    engine::OrbitView _view;
    float _bottom = 0, _top = 1;
    bool _ready = false;
    bool _shown = false;
    std::optional<std::string> _failure;
};

}  // namespace tommerly::app
