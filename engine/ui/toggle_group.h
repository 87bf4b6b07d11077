#pragma once

#include <vector>

#include "engine/scene/component.h"
#include "engine/scene/weak_ref.h"

namespace tommerly::engine {

class Toggle;

// At most one of its toggles is on; with `AllowSwitchOff` false a tap cannot switch the one that is on off,
// so once one is chosen one stays chosen. Toggles join with `Toggle::SetGroup`; a destroyed toggle drops out
// by itself.
class ToggleGroup : public Component {
  public:
    bool AllowSwitchOff = false;

    // The first toggle that is on, or null.
    Toggle* ActiveToggle() const;
    bool AnyTogglesOn() const { return ActiveToggle() != nullptr; }
    void SetAllTogglesOff(bool notify = true);
    // The toggles still alive, in the order they joined.
    std::vector<Toggle*> Toggles() const;

  private:
    friend class Toggle;
    void Join(Toggle* t);
    void Leave(Toggle* t);
    // `t` came on: every other one goes off.
    void TurnedOn(Toggle* t, bool notify);

    std::vector<WeakRef<Toggle>> _toggles;
};

}  // namespace tommerly::engine
