#pragma once

#include "app/placement/placement_flow.h"
#include "engine/scene/weak_ref.h"

namespace tommerly::engine {
class GameObject;
class RectTransform;
class Text;
}  // namespace tommerly::engine

namespace tommerly::app {

class Kit;

// The placement bar across the bottom edge, 96 high: the action button ("Sikt punkt", then "Sett
// ankerpunkt"), "Sikt på nytt", "Snu 180°" and "Start på nytt", each shown in the steps it belongs to and
// passed to the placement flow, and under them how far the phone has walked from the first corner. The
// screen decides whether the bar shows. Main thread only.
class PlaceBar {
  public:
    explicit PlaceBar(PlacementFlow* flow);

    // Builds the bar under `canvas`, hidden until the screen shows it.
    void Build(Kit& kit, engine::GameObject& canvas);
    void Show(bool on);
    // The bar's object, for a button another screen hangs on it (the scan's).
    engine::GameObject* Root() const { return _bar.Get(); }
    // The buttons of `step`; the action button's caption follows whether a point is aimed at.
    void RefreshButtons(PlacementFlow::Step step, bool controlsAllowed);
    // The walked distance, in the second corner step only, in the accent while under 2 m.
    void RefreshWalked(PlacementFlow::Step step);

  private:
    struct Button {
        engine::WeakRef<engine::GameObject> Object;
        engine::WeakRef<engine::Text> Caption;
    };
    Button Make(Kit& kit, const char* label, bool left, glm::vec4 fill, glm::vec4 ink,
                std::optional<glm::vec4> outline, void (PlacementFlow::*action)());

    engine::WeakRef<PlacementFlow> _flow;
    engine::WeakRef<engine::GameObject> _bar;
    Button _action, _aimAgain, _flip, _restart;
    engine::WeakRef<engine::Text> _walked;
    int _shownPendingPoint = -1;  // whether the flow had an aimed point when the caption was set
    int _shownWalkedTenths = -1;
};

}  // namespace tommerly::app
