#pragma once

#include "engine/scene/component.h"
#include "engine/scene/event.h"
#include "engine/ui/pointer_event.h"

namespace tommerly::engine {

// Runs `OnClick` when a finger is pressed and released on it (or on a child of it) without dragging away.
class Button : public Component, public PointerPressHandler, public PointerClickHandler {
  public:
    Event<> OnClick;
    bool Interactable = true;
    bool IsPressed() const { return _pressed; }

    void OnPointerDown(const PointerEvent&) override { _pressed = Interactable; }
    void OnPointerUp(const PointerEvent&) override { _pressed = false; }
    void OnPointerClick(const PointerEvent&) override {
        if (Interactable && IsActiveAndEnabled()) OnClick.Raise();
    }

  private:
    bool _pressed = false;
};

}  // namespace tommerly::engine
