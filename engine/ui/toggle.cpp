/*
 * Keeps a toggle's state and its group's in step: changes go through Set, which tells the group
 * before it raises the toggle's own event.
 */
#include "engine/ui/toggle.h"

#include "engine/ui/toggle_group.h"

namespace tommerly::engine {

void Toggle::SetGroup(ToggleGroup* group) {
    if (Group() == group) return;
    if (ToggleGroup* old = Group()) old->Leave(this);
    _group = group;
    if (group) {
        group->Join(this);
        if (_on) group->TurnedOn(this, true);
    }
}

void Toggle::Set(bool on, bool notify) {
    if (on == _on) return;
    // Stored before the group is told, so handlers of the siblings going off already see this one
    // on.
    _on = on;
    if (on)
        if (ToggleGroup* g = Group()) g->TurnedOn(this, notify);
    if (notify) OnValueChanged.Raise(on);
}

void Toggle::OnPointerClick(const PointerEvent&) {
    if (!Interactable || !IsActiveAndEnabled()) return;
    if (_on) {
        const ToggleGroup* g = Group();
        if (g && !g->AllowSwitchOff) return;  // one of the group stays chosen
    }
    SetIsOn(!_on);
}

}  // namespace tommerly::engine
