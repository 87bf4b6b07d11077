#pragma once

#include <functional>
#include <string_view>

#include "engine/scene/weak_ref.h"

namespace tommerly::engine {
class GameObject;
class Text;
}  // namespace tommerly::engine

namespace tommerly::app {

class Kit;
class PlacementController;
class PlacementFlow;

// The adjustment bar over the placement bar while the model stands placed: it moves the model along the
// ground as seen from the phone, turns it so that its far end moves by one step, lifts or lowers a corner
// to level it, and resets all of that; the step of one press is asked for with the number prompt. "Skjul"
// folds it away and "Kontroller" brings it back. Main thread only.
class AdjustBar {
  public:
    // How high the bar stands on the placement bar: its top (844 − 96 − 300 = 448) stays under the reticle
    // at the screen's centre, since the bar is open exactly while the person aims at a wall or window.
    static constexpr float Height = 300;

    static constexpr float MinStepMm = 0.1f;
    static constexpr float MaxStepMm = 1000000;
    static constexpr float MinRotDeg = 0.01f;
    static constexpr float MaxRotDeg = 360;

    // Opens the number prompt for one value; `apply` gets an answer within the limits.
    using Ask = std::function<void(std::string_view title, std::string_view unit, float current, float lo,
                                   float hi, std::function<void(float)> apply)>;

    AdjustBar(PlacementController* placement, PlacementFlow* flow, Ask ask);

    // Builds the bar and then "Kontroller" under `canvas`.
    void Build(Kit& kit, engine::GameObject& canvas);
    // Shows the bar while it is open and "Kontroller" while it is folded, neither unless the model is
    // `placed`; "Kontroller" stands above the element card while that is open.
    void Refresh(bool placed, bool cardOpen);
    // Opens or folds the bar, with what the last refresh was told.
    void SetOpen(bool open);
    bool IsOpen() const { return _open; }
    // The turn note: how far one turn press moves the far end, over what length.
    void RefreshTurnNote();

    void Move(int right, int forward);
    void TurnMm(int sign);
    void Corner(int cx, int cz, int sign);
    void Turn(int sign);
    void Lift(bool up);
    void CycleStep();
    void CycleRot();
    float StepMm() const { return _stepMm; }
    float RotDeg() const { return _rotDeg; }

  private:
    void Apply();

    engine::WeakRef<PlacementController> _placement;
    engine::WeakRef<PlacementFlow> _flow;
    Ask _ask;
    float _stepMm = 10;
    float _rotDeg = 1;
    bool _open = true;
    bool _placed = false, _cardOpen = false;
    int _shownTurnTenths = -1;
    float _shownTurnStep = -1;

    engine::WeakRef<engine::GameObject> _bar;
    engine::WeakRef<engine::GameObject> _kontroller;
    engine::WeakRef<engine::Text> _turnNote;
    engine::WeakRef<engine::Text> _stepCaption;
};

}  // namespace tommerly::app
