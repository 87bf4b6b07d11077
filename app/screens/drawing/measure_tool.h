#pragma once

#include <glm/glm.hpp>

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/scene/weak_ref.h"

namespace tommerly::engine {
class GameObject;
class Text;
}  // namespace tommerly::engine

namespace tommerly::app {

class DrawingMarkers;
class Kit;

// Measuring between two corners of the drawing: the card with the read-out over "Tøm" and "Ferdig", and
// the marks on the corners and between them. A third corner starts a new measurement from it. The read-out
// is kept here and shown on the card when there is one, so the tool reads the same built or not.
class MeasureTool {
  public:
    static constexpr std::string_view HintNo = "Trykk to hjørner for å måle mellom dem.";

    explicit MeasureTool(DrawingMarkers& markers) : _markers(markers) {}

    // Builds the card under `ui`, hidden; "Ferdig" runs `done`.
    void Build(Kit& kit, engine::GameObject& ui, std::function<void()> done);

    // Measuring from nothing, the card on top.
    void Start();
    // A corner tapped, `snapM` from where the finger was.
    void Add(glm::vec3 corner, float snapM);
    // No corners, the hint on the card.
    void Clear();
    // Done: cleared and the card away.
    void Stop();
    // The drawing goes away under it: the card away, the corners left as they are.
    void Interrupt();

    bool Measuring() const { return _measuring; }
    const std::vector<glm::vec3>& Points() const { return _points; }
    const std::string& Text() const { return _text; }

  private:
    void Say(std::string s);

    DrawingMarkers& _markers;
    bool _measuring = false;
    std::vector<glm::vec3> _points;
    std::string _text;
    engine::WeakRef<engine::GameObject> _card;
    engine::WeakRef<engine::Text> _cardText;
};

}  // namespace tommerly::app
