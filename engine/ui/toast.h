#pragma once

#include <string>

#include "engine/scene/component.h"
#include "engine/scene/weak_ref.h"

namespace tommerly::engine {

class Text;

// A short message that hides itself. `Show(text, seconds)` writes the text into `Label`, shows the object
// above its siblings (it carries a `KeepOnTop` of level 2, over veils) and hides it once more than `seconds`
// of frame time have passed; an empty text hides it at once. The time is checked every frame before
// drawing, also in the frame in which a hidden parent comes back, so a stale message never shows.
class Toast : public Component {
  public:
    WeakRef<engine::Text> Label;

    void Show(std::string text, double seconds);
    void Hide();
    bool IsShowing() const;
    // Frame time after which it hides.
    double Until() const { return _until; }

  protected:
    void Awake() override;
    void LateUpdate() override;

  private:
    double _until = 0;
};

}  // namespace tommerly::engine
