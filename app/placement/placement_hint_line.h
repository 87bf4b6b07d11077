#pragma once

#include <string>

#include "app/placement/placement_flow.h"
#include "engine/scene/component.h"
#include "engine/scene/event.h"

namespace tommerly::engine {
class Text;
class World;
}  // namespace tommerly::engine

namespace tommerly::app {

class PlacementController;

// The window's placement controls until the check screen takes over: one band across the top of the screen
// with the placement flow's latest hint (and the controller's warnings), a line naming the keys, and the keys
// themselves: Space is the action button, Backspace aims again, F turns the model half round, R starts over.
class PlacementHintLine : public engine::Component {
  public:
    PlacementFlow* Flow = nullptr;
    PlacementController* Placement = nullptr;

    // Adds the hint line on a canvas of its own, wired to the flow and the controller in `world`.
    static PlacementHintLine* Add(engine::World& world);

    const std::string& Shown() const { return _shown; }

  protected:
    void Start() override;
    void Update() override;

  private:
    void Show(const std::string& text);

    engine::Text* _hint = nullptr;
    engine::Text* _keys = nullptr;
    std::string _shown;
    engine::Subscription _onHint, _onWarning;
};

}  // namespace tommerly::app
