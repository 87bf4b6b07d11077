#pragma once

#include <functional>

#include "engine/scene/weak_ref.h"

namespace tommerly::engine {
class GameObject;
class ModalLayer;
}  // namespace tommerly::engine

namespace tommerly::app {

class Kit;

// The sheet behind "Åpne i AR": how to put the drawing on the building, by scanning the surroundings
// (recommended) or by setting two points. A tap on the veil closes it.
class PlacementPrompt {
  public:
    // Builds the sheet under `ui`, hidden; the two options run `scan` and `twoPoints`.
    void Build(Kit& kit, engine::GameObject& ui, std::function<void()> scan, std::function<void()> twoPoints);
    void Show();
    void Hide();
    bool Showing() const;

  private:
    engine::WeakRef<engine::ModalLayer> _layer;
};

}  // namespace tommerly::app
