/*
 * Turns key presses into clicks by finding a button by its object name under the check screen's
 * canvas and raising its click event. Add puts the component on the check screen's own object, and
 * Update sorts out frames and focus before it hands a name to Press. The button's own handler does
 * the work.
 */
#include "app/screens/check/check_keys.h"

#include "app/screens/check/check_ui.h"
#include "engine/input/input.h"
#include "engine/platform/platform.h"
#include "engine/scene/game_object.h"
#include "engine/scene/transform.h"
#include "engine/scene/world.h"
#include "engine/ui/button.h"
#include "engine/ui/event_system.h"
#include "engine/ui/input_field.h"

namespace tommerly::app {

namespace {

// Depth first, an object before its children. An inactive object ends the search of everything
// below it, so a key does nothing while its button's bar is hidden.
engine::GameObject* FindShowing(engine::GameObject& o, std::string_view name) {
    if (!o.ActiveInHierarchy()) return nullptr;
    if (o.Name() == name) return &o;
    for (const auto& c : o.Children())
        if (engine::GameObject* found = FindShowing(*c, name)) return found;
    return nullptr;
}

}  // namespace

CheckKeys* CheckKeys::Add(engine::World& world) {
    CheckUi* check = world.FindComponent<CheckUi>(true);
    if (!check) return nullptr;
    auto* keys = check->Object().AddComponent<CheckKeys>();
    keys->_check = check;
    return keys;
}

// False when the canvas is not built yet, no showing object has the name, or its button is missing
// or not interactable. Update ignores the result.
bool CheckKeys::Press(const char* button) const {
    engine::Transform* canvas = _check->CanvasTransform();
    if (!canvas) return false;
    engine::GameObject* o = FindShowing(canvas->Object(), button);
    auto* b = o ? o->GetComponent<engine::Button>() : nullptr;
    if (!b || !b->Interactable) return false;
    b->OnClick.Raise();
    return true;
}

void CheckKeys::Update() {
    if (!_check) return;
    const engine::Input& in = GetPlatform().Input;
    // Stands before the focus check, so F1 writes the help even while a field is being typed in.
    if (in.GetKeyDown(engine::Key::F1)) GetPlatform().Log.Info(HelpNo);
    // Most frames no key is down: the event system is looked up only when one is (the lookup gathers a
    // list, and an idle frame should allocate nothing).
    if (!in.GetKeyDown(engine::Key::Space) && !in.GetKeyDown(engine::Key::Backspace) &&
        !in.GetKeyDown(engine::Key::F) && !in.GetKeyDown(engine::Key::R))
        return;
    // While a field has the focus the keys are typing.
    if (engine::EventSystem* es = engine::EventSystem::Current(GetWorld()))
        if (engine::GameObject* selected = es->Selected())
            if (auto* field = selected->GetComponent<engine::InputField>(); field && field->IsFocused())
                return;
    if (in.GetKeyDown(engine::Key::Space)) Press("Button Sikt punkt");
    if (in.GetKeyDown(engine::Key::Backspace)) Press("Button Sikt på nytt");
    if (in.GetKeyDown(engine::Key::F)) Press("Button Snu 180°");
    if (in.GetKeyDown(engine::Key::R)) Press("Button Start på nytt");
}

}  // namespace tommerly::app
