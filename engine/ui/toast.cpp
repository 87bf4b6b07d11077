/*
 * Shows a message by storing a deadline in frame time and activating the object; `LateUpdate`
 * compares the clock with it and deactivates the object again.
 */
#include "engine/ui/toast.h"

#include "engine/scene/game_object.h"
#include "engine/scene/world.h"
#include "engine/ui/keep_on_top.h"
#include "engine/ui/text.h"

namespace tommerly::engine {

void Toast::Awake() {
    if (!Object().GetComponent<KeepOnTop>()) Object().AddComponent<KeepOnTop>()->Level = 2;
}

void Toast::Show(std::string text, double seconds) {
    if (IsDestroyed()) return;
    if (engine::Text* label = Label.Get()) label->Content = text;
    if (text.empty()) {
        Hide();
        return;
    }
    // Set before activation, so the object does not come on with an old deadline. Calling again
    // replaces the deadline: 2 seconds from time 10 lasts until 12, whatever was left.
    _until = GetWorld().Time().Time + seconds;
    Object().SetActive(true);
    GetTransform().SetAsLastSibling();
}

void Toast::Hide() {
    if (!IsDestroyed()) Object().SetActive(false);
}

bool Toast::IsShowing() const {
    return !IsDestroyed() && Object().ActiveInHierarchy();
}

void Toast::LateUpdate() {
    if (GetWorld().Time().Time > _until) Hide();
}

}  // namespace tommerly::engine
