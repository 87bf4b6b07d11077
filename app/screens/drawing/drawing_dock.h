#pragma once

#include <array>
#include <functional>

#include "engine/scene/weak_ref.h"

namespace tommerly::engine {
class GameObject;
}

namespace tommerly::app {

class Kit;

// The row of buttons along the bottom of the drawing: "Lag", "Mål", "Sjekk" for someone who may record,
// and "Åpne i AR". It gives way to the card of a tool under way.
class DrawingDock {
  public:
    // Where "Lag", "Mål" and "Sjekk" end, as fractions of the width, when "Sjekk" shows.
    static constexpr std::array<float, 3> WithSjekk{0.19f, 0.38f, 0.57f};
    // Where "Lag" and "Mål" end without it.
    static constexpr std::array<float, 2> WithoutSjekk{0.285f, 0.57f};

    struct Actions {
        std::function<void()> Layers, Measure, Sjekk, OpenInAr;
    };

    // Builds the dock under `ui`, with "Sjekk".
    void Build(Kit& kit, engine::GameObject& ui, Actions actions);
    void SetShown(bool on);
    // "Sjekk" shows, or the two buttons before it share its room.
    void SetSjekk(bool on);

  private:
    engine::WeakRef<engine::GameObject> _dock, _lag, _mal, _sjekk;
};

}  // namespace tommerly::app
