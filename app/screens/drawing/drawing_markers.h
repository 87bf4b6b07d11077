#pragma once

#include <glm/glm.hpp>

#include <array>

#include "engine/scene/weak_ref.h"

namespace tommerly::engine {
class GameObject;
}

namespace tommerly::app {

class DrawingCamera;

// The marks the drawing puts on the model: dots on the corners aimed at, set or measured between, and the
// measuring line. Each is made the first time it shows, hangs under the drawing's object and never catches
// a tap; the dots keep a steady size on the screen as the view zooms.
class DrawingMarkers {
  public:
    enum class Dot { Aim, FirstAnchor, MeasureFrom, MeasureTo };

    explicit DrawingMarkers(const DrawingCamera& camera) : _camera(camera) {}

    // Where the marks are made; until then none shows.
    void HangUnder(engine::GameObject& parent) { _parent = &parent; }

    // A dot keeps the colour it was first shown in.
    void ShowDot(Dot which, glm::vec4 colour, glm::vec3 at);
    void HideDot(Dot which);
    // The line as a thin box from `a` to `b`.
    void ShowLine(glm::vec3 a, glm::vec3 b, glm::vec4 colour);
    void HideLine();
    // Sizes the dots for the camera's view as it is now.
    void Resize();

    // The width of a dot seen from `viewDistanceM`, metres.
    static float DotSizeM(float viewDistanceM);

  private:
    engine::GameObject* Make(engine::WeakRef<engine::GameObject>& slot, bool sphere, glm::vec4 colour);

    const DrawingCamera& _camera;
    engine::WeakRef<engine::GameObject> _parent;
    std::array<engine::WeakRef<engine::GameObject>, 4> _dots;
    engine::WeakRef<engine::GameObject> _line;
};

}  // namespace tommerly::app
