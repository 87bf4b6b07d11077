#pragma once

#include "engine/scene/component.h"

namespace tommerly::app {

// Makes sure the UI takes touches: when it comes alive and there is no event system yet, it creates the
// object "EventSystem" with an event system and the pointer input module under its own object.
class EventSystemShim : public engine::Component {
  protected:
    void Awake() override;
};

}  // namespace tommerly::app
