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
#include "app/screens/check/check_widgets.h"
#include "app/screens/check/log_lines.h"
#include "app/screens/check/stall_watcher.h"
#include "app/screens/kit/number_prompt.h"
#include "app/screens/palette.h"
#include "core/checking/observation.h"
#include "core/checking/verdict.h"
#include "core/model/element.h"
#include "core/pricing/price_list.h"
#include "core/storage/outbox.h"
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

class AppRoot;
class CheckSession;
class PlacementController;

// The screen over the live camera image while the model stands on the site. It makes the app's one screen
// canvas and on it: the top bar (back, wordmark, the placement's uncertainty, the outbox), the reticle with
// its hint, the element card that compares a typed measurement with the specified size and records
// "Godkjent" or "Avvik", the placement bar that walks through the two corners, the adjustment bar that
// nudges and levels the placed model, the role chip, the log panel fed by the engine's log, and the launch
// card. Every recorded observation is queued in the outbox and written to the outbox file and the project's
// log. Other screens switch its parts on and off; it lives for the whole run. Main thread only.
class CheckUi : public engine::Component {
  public:
    // The palette of the screens drawn over the camera image.
    static constexpr glm::vec4 Ground = palette::CheckGround;
    static constexpr glm::vec4 Ink = palette::Ink;
    static constexpr glm::vec4 Dim = palette::CameraDim;
    static constexpr glm::vec4 Ok = palette::Ok;
    static constexpr glm::vec4 Bad = palette::Bad;
    static constexpr glm::vec4 Timber = palette::CameraTimber;
    static constexpr glm::vec4 Dimension = palette::Dimension;
    // Colours used only here.
    static constexpr glm::vec4 HintPanelColour{0.07f, 0.086f, 0.114f, 0.88f};
    static constexpr glm::vec4 OnTimber{0.07f, 0.086f, 0.114f, 1};  // dark text on Timber fills
    static constexpr glm::vec4 OnOk{0.027f, 0.149f, 0.047f, 1};     // "Godkjent" on its Ok fill
    static constexpr glm::vec4 AdjustBarColour{0.055f, 0.067f, 0.090f, 1};
    static constexpr glm::vec4 LogPanelColour{0.03f, 0.04f, 0.06f, 0.93f};
    static constexpr glm::vec4 LogCloseFill{0.106f, 0.129f, 0.169f, 1};
    static constexpr glm::vec4 LaunchColour{0.071f, 0.086f, 0.114f, 1};
    static constexpr glm::vec4 PromptBackdrop{0.02f, 0.03f, 0.04f, 0.86f};
    static constexpr glm::vec4 FieldFill{0.137f, 0.169f, 0.216f, 1};
    static constexpr glm::vec4 ReticleColour{1, 1, 1, 0.55f};
    static constexpr glm::vec4 Clear{0, 0, 0, 0};

    // Limits of the two number prompts.
    static constexpr float MinStepMm = 0.1f;
    static constexpr float MaxStepMm = 1000000;
    static constexpr float MinRotDeg = 0.01f;
    static constexpr float MaxRotDeg = 360;

    // What the screen needs of the scope ladder: opening it for the selected element.
    struct ScopeLadder {
        virtual ~ScopeLadder() = default;
        virtual void OpenForCurrent() = 0;
    };
    // What the screen needs of the feature tabs: the price list and the chosen options, for the card's
    // price line.
    struct FeatureTabs {
        virtual ~FeatureTabs() = default;
        virtual const core::PriceList* Prices() const = 0;
        virtual const std::vector<std::string>& ChosenTilvalg() const = 0;
    };

    // What it works with, given when it is added. Any of them may be missing; what needs it then does
    // nothing.
    struct Deps {
        CheckSession* Session = nullptr;
        PlacementController* Placement = nullptr;
        AppRoot* App = nullptr;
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
    // The app's outbox, restored from its file at Build; a sender takes its entries from here.
    core::Outbox& Outbox() { return _queue; }
    const core::Outbox& Outbox() const { return _queue; }
    // The outbox's unsent entries.
    int Unsent() const { return _queue.PendingCount(); }

    void OnStep(PlacementFlow::Step step);
    void SetHint(std::string_view text, glm::vec4 colour);
    void ShowCard(bool on);
    void ShowPlaceBar(bool on);
    void ShowControls(bool on);
    // Allows or forbids the check controls (reticle, hint, card, bars) as a whole.
    void SetKontrollVisible(bool on);
    void SetTopBarVisible(bool on);
    void HideLaunch();
    void ConnectScope(ScopeLadder* scope);
    void ConnectFeatures(FeatureTabs* features);
    // The back key: closes the log panel, else an open number prompt; false when there was neither.
    bool TryBack();
    bool TryCloseLog();
    // A hint from another screen, in Timber; the stall clock starts again. The seconds are not used.
    void SayFromOutside(std::string_view text, float seconds);
    // Applies the current step again.
    void Resync();

    // The operations behind the buttons.
    void Record(core::Verdict verdict);
    void Recompute();
    void Move(int right, int forward);
    void TurnMm(int sign);
    void Corner(int cx, int cz, int sign);
    void Turn(int sign);
    void Lift(bool up);
    void CycleStep();
    void CycleRot();
    // Opens the number prompt; an answer within the limits is applied, a refusal becomes the hint.
    void AskFor(std::string_view title, std::string_view unit, float current, float lo, float hi,
                std::function<void(float)> apply);
    // What "Bruk" does with the prompt's text (none counts as empty).
    void Accept(const std::optional<std::string>& text);
    void CloseAsk();
    void ShowLog();
    void CycleRole();

    PlacementFlow::Step CurrentStep() const { return _step; }
    float StepMm() const { return _stepMm; }
    float RotDeg() const { return _rotDeg; }

  protected:
    // After every Update, so that what a tap changed this frame already shows.
    void LateUpdate() override;
    void OnDestroy() override;

  private:
    void BuildTopBar(engine::GameObject& canvas);
    void BuildHint(engine::GameObject& canvas);
    void BuildCard(engine::GameObject& canvas);
    void BuildPlaceBar(engine::GameObject& canvas);
    void BuildAdjustBar(engine::GameObject& canvas);
    void BuildRoleAndLog(engine::GameObject& canvas);
    void BuildLogPanel(engine::GameObject& canvas);

    void OnSelected(const core::ElementPtr& e);
    void OnRecorded(const core::Observation& o);
    void OnWarned(const std::string& message);
    void OnRefused(const NumberAnswer& answer);
    void LowerHint();
    void OnLogLine(const std::string& message, const std::string& stack, engine::LogLevel level);
    void RefreshAdjust();
    void RefreshRole();
    void RefreshPlaceButtons();
    void RefreshReadouts();
    bool CardOpen() const;
    bool LogOpen() const;
    bool LaunchShowing() const;
    void ShowDeviation(std::string_view text, glm::vec4 colour);

    // Partners.
    engine::WeakRef<CheckSession> _session;
    engine::WeakRef<PlacementController> _placement;
    engine::WeakRef<AppRoot> _app;
    engine::WeakRef<PlacementFlow> _flow;
    ScopeLadder* _scope = nullptr;
    FeatureTabs* _features = nullptr;

    // State.
    PlacementFlow::Step _step = PlacementFlow::Step::NotReady;
    float _stepMm = 10;
    float _rotDeg = 1;
    bool _controlsOpen = true;
    bool _kontrollVisible = true;
    bool _built = false;
    bool _recordedNow = false;
    bool _keptNow = false;
    // A verdict kept whose write does not last yet (in the browser: until the data folder's copy is in its
    // storage); "lagret" comes when it does.
    struct Saving {
        uint64_t Ticket = 0;
        bool Godkjent = false;
        std::string Hint;  // shown meanwhile
    };
    std::optional<Saving> _saving;
    std::string _hint;
    std::string _lastWarning;
    int64_t _lastWarningFrame = -2;
    LogLines _logLines;
    StallWatcher _stall;
    core::Outbox _queue;

    // What the read-outs show, so that a steady frame changes nothing.
    struct Shown {
        float Confidence = -2;
        int Pending = -1;
        int WalkedTenths = -1;
        int TurnTenths = -1;
        float TurnStep = -1;
        int PendingPoint = -1;  // whether the flow had an aimed point
    } _shown;

    // The objects.
    engine::GameObject* _canvas = nullptr;
    engine::GameObject* _topBar = nullptr;
    engine::Text* _uncertainty = nullptr;
    engine::Text* _outboxLine = nullptr;
    engine::GameObject* _reticle = nullptr;
    engine::GameObject* _hintPanel = nullptr;
    engine::Text* _hintText = nullptr;
    engine::GameObject* _card = nullptr;
    engine::Text* _title = nullptr;
    engine::Text* _sizeLine = nullptr;
    engine::Text* _facts = nullptr;
    engine::InputField* _valueField = nullptr;
    engine::Text* _deviation = nullptr;
    engine::Text* _priceLine = nullptr;
    engine::GameObject* _scopeButton = nullptr;
    engine::GameObject* _placeBar = nullptr;
    CheckWidgets::ButtonParts _action, _aimAgain, _flip, _restart;
    engine::Text* _walked = nullptr;
    engine::GameObject* _adjustBar = nullptr;
    engine::Text* _turnNote = nullptr;
    engine::Text* _stepCaption = nullptr;
    engine::GameObject* _kontroller = nullptr;
    engine::GameObject* _roleChip = nullptr;
    engine::Text* _roleText = nullptr;
    engine::GameObject* _logButton = nullptr;
    engine::GameObject* _logPanel = nullptr;
    engine::Text* _logText = nullptr;
    engine::GameObject* _launch = nullptr;
    engine::Text* _stageLine = nullptr;
    std::unique_ptr<NumberPrompt> _prompt;
    bool _hintRaised = false;  // over the prompt's veil
    size_t _hintIndex = 0;

    std::vector<engine::Subscription> _subscriptions;
    engine::Subscription _logListening;
};

}  // namespace tommerly::app
