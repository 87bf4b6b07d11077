#include "app/screens/check/check_ui.h"

#include "app/checking/check_session.h"
#include "app/placement/placement_controller.h"
#include "app/screens/check/check_look.h"
#include "app/screens/check/launch_card.h"
#include "app/screens/check/uncertainty_line.h"
#include "app/screens/kit/event_system_shim.h"
#include "app/screens/kit/kit.h"
#include "app/screens/kit/number_prompt.h"
#include "app/work/identity.h"
#include "app/work/model_loader.h"
#include "app/work/workspace.h"
#include "engine/platform/platform.h"
#include "engine/scene/game_object.h"
#include "engine/scene/world.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic_raycaster.h"
#include "engine/ui/image.h"
#include "engine/ui/keep_on_top.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"

namespace tommerly::app {

using engine::GameObject;
using engine::TextAnchor;
using Step = PlacementFlow::Step;

namespace {

constexpr const char* FirstHint = "Laster modellen \u2026";

bool CornerStep(Step s) {
    return s == Step::FirstCorner || s == Step::SecondCorner;
}

}  // namespace

CheckUi::CheckUi() : CheckUi(Deps{}) {}

CheckUi::CheckUi(const Deps& deps)
    : _session(deps.Session),
      _placement(deps.Placement),
      _identity(deps.SignedIn),
      _work(deps.Work),
      _loader(deps.Loader),
      _flow(deps.Flow),
      _card(
          {.Session = deps.Session, .Work = deps.Work, .SignedIn = deps.SignedIn},
          [this](std::string_view text, glm::vec4 colour) { SetHint(text, colour); },
          [this] {
              ShowCard(false);
              ShowPlaceBar(true);  // the bar comes back in the card's place
          }),
      _placeBar(deps.Flow),
      _adjust(deps.Placement, deps.Flow,
              [this](std::string_view title, std::string_view unit, float current, float lo, float hi,
                     std::function<void(float)> apply) {
                  AskFor(title, unit, current, lo, hi, std::move(apply));
              }) {
    _log.OnClosed([this] { _stall.Dismissed(); });
}

engine::Transform* CheckUi::CanvasTransform() const {
    GameObject* canvas = _canvas.Get();
    return canvas ? &canvas->GetTransform() : nullptr;
}

// --- Building -------------------------------------------------------------------------------------------

void CheckUi::Build(GameObject& parent) {
    if (_built) return;
    _built = true;
    // The canvas, taking touches.
    GameObject& ui = *parent.CreateChild("UI");
    _canvas = &ui;
    auto* canvas = ui.AddComponent<engine::Canvas>();
    canvas->ReferenceResolution = {390, 844};
    canvas->MatchWidthOrHeight = 0.5f;
    ui.AddComponent<engine::GraphicRaycaster>();
    if (!parent.GetWorld().FindComponent<EventSystemShim>(true)) ui.AddComponent<EventSystemShim>();
    // The screen canvas's kit: every screen under it builds with it and shares its font roles.
    std::shared_ptr<Typo> fonts;
    if (const Kit* other = parent.GetWorld().FindComponent<Kit>(true)) fonts = other->SharedFonts();
    Kit& kit = *ui.AddComponent<Kit>(parent.GetWorld().GetPlatform(), std::move(fonts));
    NumberPromptStyle prompt;
    prompt.Backdrop = palette::Veil;
    prompt.Card = palette::CameraBar;
    prompt.Ink = palette::Ink;
    prompt.Dim = palette::CameraDim;
    prompt.Accent = palette::CameraTimber;
    prompt.OnAccent = palette::CameraGround;
    prompt.FieldFill = palette::Panel2;
    _prompt = std::make_unique<NumberPrompt>(kit, ui, prompt);

    // The regions, later ones over earlier ones.
    BuildTopBar(ui);
    BuildHint(ui);
    _card.Build(kit, ui);
    _placeBar.Build(kit, ui);
    _adjust.Build(kit, ui);
    BuildRoleChip(ui);
    _log.Build(kit, ui);
    LaunchCard::Parts launch = LaunchCard::Build(ui);
    _launch = launch.Root;
    _stageLine = launch.Stage;

    // Nothing is placed yet.
    OnStep(Step::NotReady);

    // What the partners say.
    if (_session)
        _subscriptions.push_back(
            _session->Selected.Subscribe([this](const core::ElementPtr& e) { OnSelected(e); }));
    if (_placement)
        _subscriptions.push_back(_placement->Warned.Subscribe([this](const std::string& m) { OnWarned(m); }));
    if (_loader) {
        _subscriptions.push_back(_loader->Failed.Subscribe([this](const std::string& m) {
            SetHint(m, palette::Bad);
            Kit::SetText(_stageLine.Get(), m);
        }));
        _subscriptions.push_back(_loader->Progress.Subscribe(
            [this](const std::string& stage) { Kit::SetText(_stageLine.Get(), stage); }));
    }
    if (_identity)
        _subscriptions.push_back(
            _identity->WhoChanged.Subscribe([this](const core::PrincipalPtr&) { RefreshRole(); }));
    if (_flow) {
        _subscriptions.push_back(
            _flow->Hint.Subscribe([this](const std::string& m) { SetHint(m, palette::CameraDim); }));
        _subscriptions.push_back(_flow->StepChanged.Subscribe([this](Step s) { OnStep(s); }));
    }

    // The first words; the card closed, the placement bar allowed.
    SetHint(FirstHint, palette::CameraDim);
    ShowCard(false);
}

void CheckUi::BuildTopBar(GameObject& canvas) {
    Kit& kit = Kit::Of(canvas);
    GameObject& bar = kit.Block(canvas, "TopBar", Place::Across(0, 56), palette::CameraBar)->Object();
    _topBar = &bar;
    const char* label = CheckLook::LabelName;
    kit.Button(bar, "\u2039", {6, 8, 38, 40}, CheckLook::Button(palette::Clear, palette::CameraTimber),
               [this] { BackRequested.Raise(); });
    kit.Text(bar, "TOMMERLY", {48, 8, 200, 18},
             CheckLook::Label(13, palette::Ink, TextAnchor::MiddleLeft, true), label);
    kit.Text(bar, "VU Zorid", {48, 26, 200, 16}, CheckLook::Label(11, palette::CameraDim), label);
    _uncertainty = kit.Text(bar, "ikke plassert", {-14, 12, 140, 18, Anchor::TopRight},
                            CheckLook::Label(13, palette::CameraDim, TextAnchor::MiddleRight), label);
    _outboxLine = kit.Text(bar, "Alt er sendt", {-14, 30, 140, 16, Anchor::TopRight},
                           CheckLook::Label(11, palette::CameraDim, TextAnchor::MiddleRight), label);
}

void CheckUi::BuildHint(GameObject& canvas) {
    Kit& kit = Kit::Of(canvas);
    engine::RectTransform* reticle =
        kit.Block(canvas, "Reticle", {0, 0, 12, 12, Anchor::Centre}, palette::Reticle);
    reticle->Object().GetComponent<engine::Image>()->RaycastTarget = false;
    _reticle = &reticle->Object();
    engine::RectTransform* panel =
        kit.Block(canvas, "HintPanel", {0, -150, 340, 74, Anchor::Centre}, palette::CameraHint);
    panel->Object().GetComponent<engine::Image>()->RaycastTarget = false;
    _hintPanel = &panel->Object();
    engine::Text* hint = kit.Text(canvas, "", {0, -150, 330, 60, Anchor::Centre},
                                  CheckLook::Label(13, palette::Ink, TextAnchor::MiddleCenter, false, true),
                                  CheckLook::LabelName);
    _hintText = hint;
    // Over the number prompt's veil (level 1) while a refusal is shown; off otherwise.
    for (GameObject* o : {&panel->Object(), &hint->Object()}) {
        auto* top = o->AddComponent<engine::KeepOnTop>();
        top->Level = 2;
        top->SetEnabled(false);
    }
}

void CheckUi::BuildRoleChip(GameObject& canvas) {
    if (!_identity) return;
    Kit& kit = Kit::Of(canvas);
    const ButtonParts chip =
        kit.Button(canvas, "DEV", {-64, 106, RoleChipWidth, 26, Anchor::TopRight},
                   CheckLook::Button(palette::CameraBar, palette::CameraTimber, palette::CameraTimber, 11),
                   [this] { CycleRole(); });
    chip->Object().SetName("RoleChip");
    _roleChip = &chip->Object();
    _roleText = chip.Caption;
    RefreshRole();
    // The caption at the chip's size: 17 points do not fit 48 × 26.
    _logButton =
        &kit.Button(canvas, "Logg", {-10, 106, 48, 26, Anchor::TopRight},
                    CheckLook::Button(palette::CameraBar, palette::CameraDim, palette::CameraDim, 11),
                    [this] { ShowLog(); })
             ->Object();
}

void CheckUi::OnDestroy() {
    _log.StopListening();
    _subscriptions.clear();
}

// --- Steps and visibility ---------------------------------------------------------------------------------

bool CheckUi::LaunchShowing() const {
    return Kit::Showing(_launch.Get());
}

void CheckUi::OnStep(Step step) {
    _step = step;
    if (CornerStep(step)) ShowCard(false);  // first, so that the bar can take the card's place
    ShowPlaceBar(CornerStep(step) || step == Step::Placed);
    if (step == Step::Placed) _adjust.SetOpen(true);  // a placed model comes with its adjustment bar
    _placeBar.RefreshButtons(_step, _kontrollVisible);
    if (step != Step::NotReady) HideLaunch();
    RefreshAdjust();
}

// Replays the current step rather than just redrawing: in Placed this also reopens an adjustment
// bar that the user had hidden, and in a corner step it closes the card.
void CheckUi::Resync() {
    OnStep(_step);
}

void CheckUi::ShowCard(bool on) {
    _card.Show(on && _kontrollVisible);
    RefreshAdjust();
}

void CheckUi::ShowPlaceBar(bool on) {
    const bool stepHasBar = CornerStep(_step) || _step == Step::Placed;
    _placeBar.Show(on && _kontrollVisible && stepHasBar && !_card.IsOpen());
}

void CheckUi::ShowControls(bool on) {
    _adjust.SetOpen(on);
    RefreshAdjust();
}

void CheckUi::RefreshAdjust() {
    _adjust.Refresh(_kontrollVisible && _step == Step::Placed, _card.IsOpen());
}

void CheckUi::SetKontrollVisible(bool on) {
    _kontrollVisible = on;
    Kit::Show(_reticle.Get(), on);
    if (engine::Text* hint = _hintText.Get()) Kit::Show(&hint->Object(), on);
    Kit::Show(_hintPanel.Get(), on && !_hint.empty());
    if (!on) {
        ShowCard(false);
        ShowPlaceBar(false);
    }
    RefreshAdjust();
}

void CheckUi::SetHint(std::string_view text, glm::vec4 colour) {
    _hint.assign(text);
    _hintColour = colour;
    Kit::SetText(_hintText.Get(), _hint, colour);
    Kit::Show(_hintPanel.Get(), _kontrollVisible && !_hint.empty());
}

void CheckUi::OnWarned(const std::string& message) {
    // The walk-away warning comes every frame while it holds: the same words again on the next frame do not
    // push out what the user was told since (that a verdict was saved, say).
    const int64_t frame = GetWorld().Time().FrameCount;
    const bool repeated = message == _lastWarning && frame <= _lastWarningFrame + 1;
    _lastWarning = message;
    _lastWarningFrame = frame;
    if (!repeated) SetHint(message, palette::Bad);
}

void CheckUi::SetTopBarVisible(bool on) {
    Kit::Show(_topBar.Get(), on);
    Kit::Show(_roleChip.Get(), on);
    Kit::Show(_logButton.Get(), on);
    if (!on) {
        CloseAsk();
        _log.Hide();
    }
}

void CheckUi::HideLaunch() {
    Kit::Show(_launch.Get(), false);
}

void CheckUi::SayFromOutside(std::string_view text, float) {
    SetHint(text, palette::CameraTimber);
    _stall.Restart();
}

// --- Selection ------------------------------------------------------------------------------

void CheckUi::OnSelected(const core::ElementPtr& e) {
    if (!e) {
        ShowCard(false);
        ShowPlaceBar(true);
        return;
    }
    ShowPlaceBar(false);
    _card.Fill(e);
    ShowCard(true);
    ShowPlaceBar(false);
    // The adjustment bar would lie over the card's numbers: it gives way, and "Kontroller" brings it back.
    if (_card.IsOpen() && _adjust.IsOpen()) ShowControls(false);
}

// --- Number prompts ---------------------------------------------------------------------------------------

void CheckUi::AskFor(std::string_view title, std::string_view unit, float current, float lo, float hi,
                     std::function<void(float)> apply) {
    if (!_prompt) return;
    _hintBeforeAsk = std::make_pair(_hint, _hintColour);
    _askRefused = false;
    _prompt->Open(
        {std::string(title), std::string(unit), current, lo, hi},
        [this, apply = std::move(apply)](float value) {
            // The refusal is answered: the hint goes back to what it said before the prompt.
            if (_askRefused && _hintBeforeAsk) SetHint(_hintBeforeAsk->first, _hintBeforeAsk->second);
            _askRefused = false;
            if (apply) apply(value);
        },
        [this](const NumberAnswer& refused) { OnRefused(refused); });
}

void CheckUi::OnRefused(const NumberAnswer& answer) {
    _askRefused = true;
    SetHint(answer.Refusal, palette::Bad);
    // The prompt's veil would dim the hint: it comes over the veil while the prompt is open.
    GameObject* panel = _hintPanel.Get();
    engine::Text* text = _hintText.Get();
    if (!_hintRaised && panel && text) {
        _hintRaised = true;
        _hintIndex = panel->GetTransform().SiblingIndex();
        panel->GetComponent<engine::KeepOnTop>()->SetEnabled(true);
        text->Object().GetComponent<engine::KeepOnTop>()->SetEnabled(true);
    }
}

void CheckUi::LowerHint() {
    if (!_hintRaised) return;
    _hintRaised = false;
    GameObject* panel = _hintPanel.Get();
    engine::Text* text = _hintText.Get();
    if (!panel || !text) return;
    panel->GetComponent<engine::KeepOnTop>()->SetEnabled(false);
    text->Object().GetComponent<engine::KeepOnTop>()->SetEnabled(false);
    // Back between the reticle and the element card.
    panel->GetTransform().SetSiblingIndex(_hintIndex);
    text->Object().GetTransform().SetSiblingIndex(_hintIndex + 1);
}

// Lowers the hint at once, whether or not a prompt was open. A prompt that closes by another way
// is caught in LateUpdate.
void CheckUi::CloseAsk() {
    if (_prompt) _prompt->Close();
    LowerHint();
}

// --- Log panel, role chip, back ---------------------------------------------------------------------------

void CheckUi::ShowLog() {
    _log.Open();
}

bool CheckUi::TryCloseLog() {
    if (!_log.TryClose()) return false;
    _stall.Dismissed();
    return true;
}

// Closes one layer per call. With both the log and a prompt open, the first call closes the log,
// the second the prompt, and the third returns false so that the caller can go on to something
// else.
bool CheckUi::TryBack() {
    if (TryCloseLog()) return true;
    if (_prompt && _prompt->IsOpen()) {
        CloseAsk();
        return true;
    }
    return false;
}

void CheckUi::CycleRole() {
    if (!_identity) return;
    _identity->NextPersona();
    RefreshRole();
}

void CheckUi::RefreshRole() {
    if (_identity) Kit::SetText(_roleText.Get(), _identity->ChipLabel());
    _card.RefreshScope();
}

void CheckUi::ConnectScope(std::function<void()> openForCurrent) {
    _card.ConnectScope(std::move(openForCurrent));
    RefreshRole();
}

void CheckUi::DrawOverlaysOnTop() {
    _log.DrawOnTop();
    if (GameObject* launch = _launch.Get()) launch->GetTransform().SetAsLastSibling();
}

// --- Each frame -------------------------------------------------------------------------------------------

void CheckUi::LateUpdate() {
    if (!_built) return;
    StallWatcher::Frame f;
    f.UnscaledSeconds = GetWorld().Time().DeltaTime;
    f.LogOpen = _log.IsOpen();
    f.NotReady = _step == Step::NotReady;
    f.LaunchShowing = LaunchShowing();
    f.Covered = Covered && Covered();
    if (_stall.Tick(f)) ShowLog();
    if (_hintRaised && !(_prompt && _prompt->IsOpen())) LowerHint();
    _card.RefreshHold();  // after the taps of this frame gave or took the field's focus
    _card.Tick(_hint);
    RefreshReadouts();
}

void CheckUi::RefreshReadouts() {
    _placeBar.RefreshWalked(_step);
    _placeBar.RefreshButtons(_step, _kontrollVisible);
    _adjust.RefreshTurnNote();

    // The placement's uncertainty where the person aims, or at the anchor.
    const float c = _session ? _session->ConfidenceMmWhereAimed() : -1;
    if (c != _shownConfidence) {
        _shownConfidence = c;
        const UncertaintyLine line = UncertaintyLine::For(c);
        Kit::SetText(_uncertainty.Get(), line.Text, line.TooLarge ? palette::Bad : palette::CameraDim);
    }

    // The outbox.
    const int pending = _work ? _work->Unsent() : 0;
    if (_work && pending != _shownPending) {
        _shownPending = pending;
        Kit::SetText(_outboxLine.Get(), _work->Outbox().StatusLineNo(),
                     pending > 0 ? palette::CameraTimber : palette::CameraDim);
    }
}

}  // namespace tommerly::app
