#pragma once

#include "engine/scene/component.h"
#include "engine/scene/event.h"
#include "engine/scene/weak_ref.h"
#include "engine/ui/pointer_event.h"

namespace tommerly::engine {

class RectTransform;

// A veil over what lies under its parent, for sheets, prompts and pickers. Its object's own graphic (the
// veil, usually filling the screen) takes every touch that nothing on it answers, so nothing under it is
// reached; a tap on the veil outside `Panel` closes it, a tap that starts or ends inside `Panel` does not
// (the panel's own buttons answer their taps first anyway). While shown it stays above its siblings (it
// carries a `KeepOnTop` of level 1). `Closed` is raised once per close, after the veil is hidden; a
// handler may destroy it.
class ModalLayer : public Component, public PointerClickHandler {
  public:
    WeakRef<RectTransform> Panel;
    bool CloseOnOutsideTap = true;
    Event<> Closed;

    // Shows the veil over its siblings.
    void Show();
    // Hides it and raises `Closed` when it was showing.
    void Close();
    bool IsShown() const;

    void OnPointerClick(const PointerEvent& e) override;

  protected:
    void Awake() override;
};

}  // namespace tommerly::engine
