#pragma once

#include "engine/scene/component.h"
#include "engine/scene/event.h"
#include "engine/scene/weak_ref.h"
#include "engine/ui/pointer_event.h"

namespace tommerly::engine {

class ToggleGroup;

// Something on or off that a tap flips: a tab, a kind row, a chip. `OnValueChanged` is raised after every
// change made by a tap or by `SetIsOn`. In a group, switching one on switches the others off, and a tap
// does not switch the last one off unless the group allows it. What it looks like is left to whoever
// listens.
class Toggle : public Component, public PointerClickHandler {
  public:
    bool Interactable = true;
    Event<bool> OnValueChanged;

    bool IsOn() const { return _on; }
    void SetIsOn(bool on) { Set(on, true); }
    void SetIsOnWithoutNotify(bool on) { Set(on, false); }

    ToggleGroup* Group() const { return _group.Get(); }
    void SetGroup(ToggleGroup* group);

    void OnPointerClick(const PointerEvent& e) override;

  private:
    friend class ToggleGroup;
    void Set(bool on, bool notify);

    bool _on = false;
    WeakRef<ToggleGroup> _group;
};

}  // namespace tommerly::engine
