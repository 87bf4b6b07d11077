#pragma once

#include "engine/scene/component.h"
#include "engine/scene/event.h"

namespace tommerly::engine {

// Keeps its object above every sibling of a lower level (siblings without one are level 0), however the
// screens reorder them, so a veil stays over the screen it covers and a message over the veil. Among
// siblings of one level the order the screens set is kept. The order is put right before every frame is
// drawn, so what is drawn and what takes the next touch agree.
class KeepOnTop : public Component {
  public:
    int Level = 1;

    // Reorders the children of `parent` so that their levels rise, keeping the order within a level.
    static void Order(GameObject& parent);

  protected:
    void OnEnable() override;
    void OnDisable() override;

  private:
    Subscription _beforeRender;
};

}  // namespace tommerly::engine
