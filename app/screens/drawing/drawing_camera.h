#pragma once

#include <glm/glm.hpp>

#include <functional>

#include "app/screens/drawing/orbit_gesture.h"
#include "engine/render/orbit_view.h"
#include "engine/scene/weak_ref.h"

namespace tommerly::engine {
class Camera;
class GameObject;
class Input;
class World;
}  // namespace tommerly::engine

namespace tommerly::app {

// The drawing's own camera and how it looks at the building: an orbit round a pivot that fingers and the
// wheel turn, zoom and pan, framed on the whole building when the drawing opens. It draws over the AR
// camera, which keeps tracking under it. Main thread only.
class DrawingCamera {
  public:
    // The first and the default view.
    static constexpr float StartYawDeg = 35;
    static constexpr float StartPitchDeg = 24;
    static constexpr float StartDistanceM = 24;
    static constexpr float FieldOfViewDeg = 55;
    static constexpr float FarPlaneM = 500;

    // Makes the camera under `parent`, cleared to `background` and switched off, unless it is made already.
    void Make(engine::GameObject& parent, glm::vec4 background);
    engine::Camera* Get() const { return _cam.Get(); }
    const engine::OrbitView& View() const { return _view; }

    // Looks at all of `model`, or without one at everything in `world`; false when nothing there has
    // bounds, and the view stays as it was.
    bool Frame(const engine::GameObject* model, const engine::World& world);
    // Turns round `point` and comes nearer, so that a picked corner shows up close.
    void ZoomOn(glm::vec3 point);
    // One frame of the fingers and the wheel; a touch or wheel that begins over the UI moves nothing.
    OrbitGesture::Outcome Feed(const engine::Input& input, const std::function<bool(glm::vec2)>& overUi,
                               float screenHeightPx);
    // Forgets a drag or pinch under way, so that the next touch starts afresh.
    void ForgetGesture() { _gesture.Reset(); }
    // Moves the camera to where the view says.
    void Apply();

  private:
    engine::WeakRef<engine::Camera> _cam;
    engine::OrbitView _view{StartYawDeg, StartPitchDeg, StartDistanceM, glm::vec3(0)};
    OrbitGesture _gesture;
};

}  // namespace tommerly::app
