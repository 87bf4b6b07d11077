/*
 * Holds weak references to its toggles in joining order and, when one reports that it came on,
 * switches the others off.
 */
#include "engine/ui/toggle_group.h"

#include <algorithm>

#include "engine/ui/toggle.h"

namespace tommerly::engine {

Toggle* ToggleGroup::ActiveToggle() const {
    for (const auto& t : _toggles)
        if (t && t->IsOn()) return t.Get();
    return nullptr;
}

std::vector<Toggle*> ToggleGroup::Toggles() const {
    std::vector<Toggle*> out;
    for (const auto& t : _toggles)
        if (t) out.push_back(t.Get());
    return out;
}

void ToggleGroup::SetAllTogglesOff(bool notify) {
    for (Toggle* t : Toggles())
        t->Set(false, notify);
}

void ToggleGroup::Join(Toggle* t) {
    // Dead references are swept out here and in Leave; the readers merely skip them.
    std::erase_if(_toggles, [](const WeakRef<Toggle>& w) { return !w; });
    _toggles.emplace_back(t);
}

void ToggleGroup::Leave(Toggle* t) {
    std::erase_if(_toggles, [t](const WeakRef<Toggle>& w) { return !w || w.Get() == t; });
}

// Set with false does not itself call TurnedOn, so switching the others off does not recurse.
void ToggleGroup::TurnedOn(Toggle* on, bool notify) {
    // A copy: a handler of one going off may add or remove toggles.
    for (Toggle* t : Toggles())
        if (t != on) t->Set(false, notify);
}

}  // namespace tommerly::engine
