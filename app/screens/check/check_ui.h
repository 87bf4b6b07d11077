#pragma once

#include <glm/glm.hpp>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/placement/placement_flow.h"
#include "app/screens/check/adjust_bar.h"
#include "app/screens/check/element_card.h"
#include "app/screens/check/log_panel.h"
#include "app/screens/check/place_bar.h"
#include "app/screens/check/stall_watcher.h"
#include "app/screens/kit/number_prompt.h"
#include "app/screens/palette.h"
#include "core/model/element.h"
#include "engine/scene/component.h"
#include "engine/scene/event.h"
#include "engine/scene/weak_ref.h"

namespace tommerly::engine {
class GameObject;
class InputField;
class Text;
class Transform;
}  // namespace tommerly::engine

namespace tommerly::app {

class CheckSession;
class Identity;
class ModelLoader;
class PlacementController;
class Workspace;

// The screen over the live camera image while the model stands on the site. It makes the app's one screen
// canvas and on it: the top bar (back, wordmark, the placement's uncertainty, the outbox), the reticle with
// its hint, the element card (`ElementCard`), the placement bar (`PlaceBar`), the adjustment bar
// (`AdjustBar`), the role chip, the log panel (`LogPanel`) and the launch card, and it decides which of them
// show in which step. A verdict goes to the workspace through the check session, and the hint says what
// became of it. Other screens switch its parts on and off; it lives for the whole run. Main thread only.
class CheckUi : public engine::Component {
  public:
    // Room for the longest persona ("DEV · Prosjektleder") in the chip's face and size; the chip and "Logg"
    // are filled, so they read over a light wall in the camera picture.
    static constexpr float RoleChipWidth = 150;

    // What it works with, given when it is added. Any of them may be missing; what needs it then does
    // nothing.
    struct Deps {
        CheckSession* Session = nullptr;
        PlacementController* Placement = nullptr;
        Identity* SignedIn = nullptr;
        Workspace* Work = nullptr;
        ModelLoader* Loader = nullptr;
        PlacementFlow* Flow = nullptr;
    };
    CheckUi();
    explicit CheckUi(const Deps& deps);

    // Set at start-up: true while another screen (the home screen, the drawing) lies over this one.
    std::function<bool()> Covered;
    // The top bar's back button.
    engine::Event<> BackRequested;

    // Builds everything under `parent`, once: the canvas "UI" and the screen on it.
    void Build(engine::GameObject& parent);
    // The screen canvas, for the other screens to build under.
    engine::Transform* CanvasTransform() const;

    void OnStep(PlacementFlow::Step step);
    // Applies the current step again.
    void Resync();
    // The placement bar, in the steps that have it and while the card is closed.
    void ShowPlaceBar(bool on);
    // Allows or forbids the check controls (reticle, hint, card, bars) as a whole.
    void SetKontrollVisible(bool on);
    void SetTopBarVisible(bool on);
    void HideLaunch();
    // The placement bar, for a button another screen hangs on it (the scan's).
    engine::GameObject* PlaceBarObject() const { return _placeBar.Root(); }
    // Puts the card's "Sjekkliste her" button in place; a tap runs `openForCurrent` (the scope sheet for
    // the selected element).
    void ConnectScope(std::function<void()> openForCurrent);
    // The log panel and then the launch card draw over whatever other screens built on the canvas since.
    void DrawOverlaysOnTop();
    // The back key: closes the log panel, else an open number prompt; false when there was neither.
    bool TryBack();
    // A hint from another screen, in the accent; the stall clock starts again. The seconds are not used.
    void SayFromOutside(std::string_view text, float seconds);

  protected:
    // After every Update, so that what a tap changed this frame already shows.
    void LateUpdate() override;
    void OnDestroy() override;

  private:
    void BuildTopBar(engine::GameObject& canvas);
    void BuildHint(engine::GameObject& canvas);
    void BuildRoleChip(engine::GameObject& canvas);

    void SetHint(std::string_view text, glm::vec4 colour);
    void ShowCard(bool on);
    void ShowControls(bool on);
    // Opens the number prompt; an answer within the limits is applied, a refusal becomes the hint.
    void AskFor(std::string_view title, std::string_view unit, float current, float lo, float hi,
                std::function<void(float)> apply);
    void CloseAsk();
    void ShowLog();
    bool TryCloseLog();
    void CycleRole();

    void OnSelected(const core::ElementPtr& e);
    void OnWarned(const std::string& message);
    void OnRefused(const NumberAnswer& answer);
    void LowerHint();
    void RefreshAdjust();
    void RefreshRole();
    void RefreshReadouts();
    bool LaunchShowing() const;

    // Partners.
    engine::WeakRef<CheckSession> _session;
    engine::WeakRef<PlacementController> _placement;
    Identity* _identity = nullptr;
    Workspace* _work = nullptr;
    engine::WeakRef<ModelLoader> _loader;
    engine::WeakRef<PlacementFlow> _flow;

    // The parts.
    ElementCard _card;
    PlaceBar _placeBar;
    AdjustBar _adjust;
    LogPanel _log;

    // State.
    PlacementFlow::Step _step = PlacementFlow::Step::NotReady;
    bool _kontrollVisible = true;
    bool _built = false;
    std::string _hint;
    glm::vec4 _hintColour{0};
    // The hint as it was when a number prompt opened: a refusal of the prompt's stands only until a value
    // is applied.
    std::optional<std::pair<std::string, glm::vec4>> _hintBeforeAsk;
    bool _askRefused = false;
    std::string _lastWarning;
    int64_t _lastWarningFrame = -2;
    StallWatcher _stall;

    // What the read-outs show, so that a steady frame changes nothing.
    float _shownConfidence = -2;
    int _shownPending = -1;

    // The objects of the screen's own regions.
    engine::WeakRef<engine::GameObject> _canvas;
    engine::WeakRef<engine::GameObject> _topBar;
    engine::WeakRef<engine::Text> _uncertainty, _outboxLine;
    engine::WeakRef<engine::GameObject> _reticle, _hintPanel;
    engine::WeakRef<engine::Text> _hintText;
    engine::WeakRef<engine::GameObject> _roleChip, _logButton;
    engine::WeakRef<engine::Text> _roleText;
    engine::WeakRef<engine::GameObject> _launch;
    engine::WeakRef<engine::Text> _stageLine;
    std::unique_ptr<NumberPrompt> _prompt;
    bool _hintRaised = false;  // over the prompt's veil
    size_t _hintIndex = 0;

    std::vector<engine::Subscription> _subscriptions;
};

}  // namespace tommerly::app
