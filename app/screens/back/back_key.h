#pragma once

#include <functional>
#include <vector>

#include "app/screens/kit/back_stack.h"
#include "engine/scene/component.h"
#include "engine/scene/event.h"
#include "engine/scene/weak_ref.h"

namespace tommerly::engine {
class Platform;
}

namespace tommerly::app {

class Kit;

// The phone's back key (Escape on the desktop): each press takes exactly one step back. It asks the screens
// that registered with the back stack of the screens' kit, in the stack's fixed order (check screen,
// members, sales, feature tabs, scope sheet, drawing), and stops at the first that closed something. When
// none had anything open it goes from the AR check screen back to the drawing, and from the home screen the
// app goes to the background; it never ends the app. Main thread only, at most one step per press.
class BackKey : public engine::Component {
  public:
    struct Deps {
        // The kit of the screen canvas, whose back stack holds the screens' TryBack.
        Kit* Screens = nullptr;
        // Whether the home screen is showing; absent when there is no home screen.
        std::function<bool()> HomeShowing;
        // Shows the drawing; absent when there is no drawing mode.
        std::function<void()> EnterDrawing;
    };
    BackKey() = default;
    explicit BackKey(Deps deps);

    // Asks `tryBack` at `slot` for a screen that does not register with the back stack itself.
    void Ask(BackSlot slot, std::function<bool()> tryBack);

    // One step back.
    void Back();
    // Sends the app's task behind the previous app, keeping it running. A failure is logged as a warning
    // and swallowed: the app stays in front.
    static void ToBackground(engine::Platform& platform);

  protected:
    void Update() override;

  private:
    engine::WeakRef<Kit> _screens;
    std::function<bool()> _homeShowing;
    std::function<void()> _enterDrawing;
    std::vector<engine::Subscription> _asked;
};

}  // namespace tommerly::app
