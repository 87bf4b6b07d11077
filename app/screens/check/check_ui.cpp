#include "app/screens/check/check_ui.h"

#include <cmath>

#include "app/checking/check_session.h"
#include "app/placement/device_number.h"
#include "app/placement/placement_controller.h"
#include "app/screens/check/check_number_format.h"
#include "app/screens/check/element_card_text.h"
#include "app/screens/check/launch_card.h"
#include "app/screens/check/place_bar_buttons.h"
#include "app/screens/check/uncertainty_line.h"
#include "app/screens/kit/event_system_shim.h"
#include "app/screens/kit/kit.h"
#include "app/screens/kit/number_prompt.h"
#include "app/work/identity.h"
#include "app/work/model_loader.h"
#include "app/work/workspace.h"
#include "core/checklists/checklist_rules.h"
#include "core/org/can.h"
#include "core/strings/strings.h"
#include "engine/platform/platform.h"
#include "engine/render/camera.h"
#include "engine/scene/game_object.h"
#include "engine/scene/world.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/event_system.h"
#include "engine/ui/graphic_raycaster.h"
#include "engine/ui/image.h"
#include "engine/ui/input_field.h"
#include "engine/ui/keep_on_top.h"
#include "engine/ui/rect_mask.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"

namespace tommerly::app {

using engine::GameObject;
using engine::TextAnchor;
using Step = PlacementFlow::Step;

namespace {

constexpr const char* FirstHint = "Laster modellen \u2026";
constexpr float KontrollerOverBar = 104;  // units above the bottom edge
constexpr float KontrollerOverCard = 304;

bool CornerStep(Step s) {
    return s == Step::FirstCorner || s == Step::SecondCorner;
}

// The check screen's labels are called "Label"; they read one line unless they wrap.
constexpr const char* LabelName = "Label";

TextStyle Style(float size, glm::vec4 colour, TextAnchor align = TextAnchor::MiddleLeft, bool bold = false,
                bool wrap = false, FontRole font = FontRole::Body) {
    return {.Size = size, .Font = font, .Bold = bold, .Color = colour, .Align = align, .Wrap = wrap};
}

// The check screen's buttons: a bold one-line caption, 17 points unless given, and an outline inside the
// edge that shows over the transparent and the translucent fills alike.
ButtonStyle Filled(glm::vec4 fill, glm::vec4 ink, std::optional<glm::vec4> outline = std::nullopt,
                   float size = 17) {
    return {.Fill = fill,
            .Ink = ink,
            .Size = size,
            .Bold = true,
            .Font = FontRole::Body,
            .Wrap = false,
            .Outline = outline,
            .OutlineInside = true};
}

}  // namespace

CheckUi::CheckUi() = default;

CheckUi::CheckUi(const Deps& deps)
    : _session(deps.Session),
      _placement(deps.Placement),
      _identity(deps.SignedIn),
      _work(deps.Work),
      _loader(deps.Loader),
      _flow(deps.Flow) {}

engine::Transform* CheckUi::CanvasTransform() const {
    return _canvas ? &_canvas->GetTransform() : nullptr;
}

// --- Building -------------------------------------------------------------------------------------------

void CheckUi::Build(GameObject& parent) {
    if (_built) return;
    _built = true;
    // The canvas, taking touches.
    _canvas = parent.CreateChild("UI");
    auto* canvas = _canvas->AddComponent<engine::Canvas>();
    canvas->ReferenceResolution = {390, 844};
    canvas->MatchWidthOrHeight = 0.5f;
    _canvas->AddComponent<engine::GraphicRaycaster>();
    if (!parent.GetWorld().FindComponent<EventSystemShim>(true)) _canvas->AddComponent<EventSystemShim>();
    // The screen canvas's kit: every screen under it builds with it and shares its font roles.
    std::shared_ptr<Typo> fonts;
    if (const Kit* other = parent.GetWorld().FindComponent<Kit>(true)) fonts = other->SharedFonts();
    Kit* kit = _canvas->AddComponent<Kit>(parent.GetWorld().GetPlatform(), std::move(fonts));
    NumberPromptStyle prompt;
    prompt.Backdrop = palette::Veil;
    prompt.Card = palette::CameraBar;
    prompt.Ink = palette::Ink;
    prompt.Dim = palette::CameraDim;
    prompt.Accent = palette::CameraTimber;
    prompt.OnAccent = palette::CameraGround;
    prompt.FieldFill = palette::Panel2;
    _prompt = std::make_unique<NumberPrompt>(*kit, *_canvas, prompt);

    // The regions, later ones over earlier ones.
    BuildTopBar(*_canvas);
    BuildHint(*_canvas);
    BuildCard(*_canvas);
    BuildPlaceBar(*_canvas);
    BuildAdjustBar(*_canvas);
    _kontroller =
        &kit->Button(*_canvas, "Kontroller", {-10, -KontrollerOverBar, 110, 34, Anchor::BottomRight},
                     Filled(palette::CameraTimber, palette::CameraGround), [this] { ShowControls(true); })
             ->Object();
    Kit::Show(_kontroller, false);
    BuildRoleAndLog(*_canvas);
    BuildLogPanel(*_canvas);
    LaunchCard::Parts launch = LaunchCard::Build(*_canvas);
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
            Kit::SetText(_stageLine, m);
        }));
        _subscriptions.push_back(_loader->Progress.Subscribe(
            [this](const std::string& stage) { Kit::SetText(_stageLine, stage); }));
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
    _topBar = &kit.Block(canvas, "TopBar", Place::Across(0, 56), palette::CameraBar)->Object();
    kit.Button(*_topBar, "\u2039", {6, 8, 38, 40}, Filled(palette::Clear, palette::CameraTimber),
               [this] { BackRequested.Raise(); });
    kit.Text(*_topBar, "TOMMERLY", {48, 8, 200, 18}, Style(13, palette::Ink, TextAnchor::MiddleLeft, true),
             LabelName);
    kit.Text(*_topBar, "VU Zorid", {48, 26, 200, 16}, Style(11, palette::CameraDim), LabelName);
    _uncertainty = kit.Text(*_topBar, "ikke plassert", {-14, 12, 140, 18, Anchor::TopRight},
                            Style(13, palette::CameraDim, TextAnchor::MiddleRight), LabelName);
    _outboxLine = kit.Text(*_topBar, "Alt er sendt", {-14, 30, 140, 16, Anchor::TopRight},
                           Style(11, palette::CameraDim, TextAnchor::MiddleRight), LabelName);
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
    _hintText = kit.Text(canvas, "", {0, -150, 330, 60, Anchor::Centre},
                         Style(13, palette::Ink, TextAnchor::MiddleCenter, false, true), LabelName);
    // Over the number prompt's veil (level 1) while a refusal is shown; off otherwise.
    for (GameObject* o : {_hintPanel, &_hintText->Object()}) {
        auto* top = o->AddComponent<engine::KeepOnTop>();
        top->Level = 2;
        top->SetEnabled(false);
    }
}

void CheckUi::BuildCard(GameObject& canvas) {
    Kit& kit = Kit::Of(canvas);
    _card = &kit.Block(canvas, "Card", Place::AcrossBottom(0, 296), palette::CameraBar)->Object();
    _title = kit.Text(*_card, "", {16, 18, 320, 24}, Style(17, palette::Ink, TextAnchor::MiddleLeft, true),
                      LabelName);
    _sizeLine =
        kit.Text(*_card, "", {16, 50, 340, 36},
                 Style(30, palette::Ink, TextAnchor::MiddleLeft, true, false, FontRole::Mono), LabelName);
    _facts = kit.Text(*_card, "", {16, 84, 340, 34},
                      Style(12, palette::CameraDim, TextAnchor::UpperLeft, false, true), LabelName);

    // The measured value, in a field that brings up the decimal keyboard.
    _valueField = kit.Field(*_card, {16, 124, 200, 44},
                            {.Fill = palette::Panel2,
                             .Text = Style(18, palette::Ink),
                             .Placeholder = "Skriv målt verdi i mm",
                             .PlaceholderText = Style(15, palette::CameraDim),
                             .Inset = 10,
                             .Content = engine::InputContentType::DecimalNumber},
                            "Measured");
    _valueField->OnValueChanged.Add([this](const std::string&) { Recompute(); });

    _deviation = kit.Text(*_card, "\u2014", {-16, 124, 140, 44, Anchor::TopRight},
                          Style(22, palette::CameraDim, TextAnchor::MiddleRight, true), LabelName);
    _priceLine = kit.Text(*_card, "", {16, 178, 340, 40},
                          Style(12, palette::CameraTimber, TextAnchor::UpperLeft, false, true), LabelName);
    kit.Button(*_card, "Godkjent", {16, 226, 170, 56}, Filled(palette::Ok, palette::OnOk),
               [this] { Record(core::Verdict::Godkjent); });
    kit.Button(*_card, "Avvik", {-16, 226, 170, 56, Anchor::TopRight},
               Filled(palette::CameraBar, palette::Bad, palette::Bad),
               [this] { Record(core::Verdict::Avvik); });
}

void CheckUi::BuildPlaceBar(GameObject& canvas) {
    Kit& kit = Kit::Of(canvas);
    _placeBar = &kit.Block(canvas, "PlaceBar", Place::AcrossBottom(0, 96), palette::CameraBar)->Object();
    // The left button stops short of the right one (16 + 240 would run 2 units under its outline).
    constexpr float LeftWidth = 230;
    _action = kit.Button(*_placeBar, "Sikt punkt", {16, 20, LeftWidth, 56},
                         Filled(palette::CameraTimber, palette::CameraGround), [this] {
                             if (_flow) _flow->MarkCorner();
                         });
    _aimAgain = kit.Button(*_placeBar, "Sikt på nytt", {-16, 20, 120, 56, Anchor::TopRight},
                           Filled(palette::CameraBar, palette::CameraTimber, palette::CameraTimber), [this] {
                               if (_flow) _flow->AimAgain();
                           });
    _flip = kit.Button(*_placeBar, "Snu 180°", {16, 20, LeftWidth, 56},
                       Filled(palette::CameraBar, palette::Ink, palette::CameraTimber), [this] {
                           if (_flow) _flow->Flip();
                       });
    _restart = kit.Button(*_placeBar, "Start på nytt", {-16, 20, 120, 56, Anchor::TopRight},
                          Filled(palette::CameraBar, palette::CameraDim, palette::CameraDim), [this] {
                              if (_flow) _flow->Restart();
                          });
    // Under the buttons, inside the bar's 96 units.
    _walked = kit.Text(*_placeBar, "", {-16, 77, 200, 18, Anchor::TopRight},
                       Style(15, palette::CameraDim, TextAnchor::MiddleRight, false, false, FontRole::Mono),
                       LabelName);
}

void CheckUi::BuildAdjustBar(GameObject& canvas) {
    Kit& kit = Kit::Of(canvas);
    _adjustBar = &kit.Block(canvas, "AdjustBar", Place::AcrossBottom(96, 356), palette::DeepGround)->Object();
    GameObject& bar = *_adjustBar;
    kit.Button(bar, "Skjul", {-10, 8, 66, 30, Anchor::TopRight},
               Filled(palette::CameraBar, palette::CameraDim, palette::CameraDim),
               [this] { ShowControls(false); });
    kit.Button(bar, "\u25C0 Vri", {12, 8, 80, 42},
               Filled(palette::CameraBar, palette::CameraTimber, palette::CameraTimber),
               [this] { TurnMm(-1); });
    kit.Button(bar, "Vri \u25B6", {-100, 8, 80, 42, Anchor::TopRight},
               Filled(palette::CameraBar, palette::CameraTimber, palette::CameraTimber),
               [this] { TurnMm(+1); });
    // Between the two turn buttons (which stand at 12..92 and 210..290).
    _turnNote = kit.Text(bar, "venter på målene", {98, 10, 106, 36},
                         Style(10, palette::CameraDim, TextAnchor::UpperCenter, false, true, FontRole::Mono),
                         LabelName);

    // The direction pad: "▲" always moves the model away from the viewer along the ground.
    const ButtonStyle pad = Filled(palette::CameraBar, palette::Ink, palette::CameraDim);
    kit.Button(bar, "\u25B2", {167, 56, 56, 40}, pad, [this] { Move(0, +1); });
    kit.Button(bar, "\u25BC", {167, 148, 56, 40}, pad, [this] { Move(0, -1); });
    kit.Button(bar, "\u25C0", {82, 100, 60, 44}, pad, [this] { Move(-1, 0); });
    kit.Button(bar, "\u25B6", {248, 100, 60, 44}, pad, [this] { Move(+1, 0); });
    _stepCaption = kit.Button(bar, CheckNumberFormat::Float(_stepMm) + " mm", {147, 100, 96, 44},
                              Filled(palette::CameraBar, palette::CameraTimber, palette::CameraTimber),
                              [this] { CycleStep(); })
                       .Caption;

    kit.Text(bar, "Vatring \u2014 hev eller senk et hjørne", {14, 196, 300, 16},
             Style(11, palette::CameraDim), LabelName);
    const struct {
        const char* Letter;
        int Cx, Cz;
    } corners[] = {{"A", -1, -1}, {"B", +1, -1}, {"C", +1, +1}, {"D", -1, +1}};
    for (int i = 0; i < 4; ++i) {
        const auto& c = corners[i];
        const float x = 14 + 91.0f * static_cast<float>(i);
        GameObject& column = kit.Area(bar, std::string("Corner ") + c.Letter, Place::Fill())->Object();
        kit.Button(column, "\u25B2", {x, 216, 84, 30}, pad, [this, c] { Corner(c.Cx, c.Cz, +1); });
        kit.Text(column, c.Letter, {x, 248, 84, 20},
                 Style(13, palette::CameraTimber, TextAnchor::MiddleCenter, true, false, FontRole::Mono),
                 LabelName);
        kit.Button(column, "\u25BC", {x, 270, 84, 30}, pad, [this, c] { Corner(c.Cx, c.Cz, -1); });
    }
    kit.Button(bar, "Nullstill alle justeringer", {14, 312, 362, 34},
               Filled(palette::CameraBar, palette::CameraDim, palette::CameraDim), [this] {
                   if (_placement) _placement->ResetNudge();
               });
}

void CheckUi::BuildRoleAndLog(GameObject& canvas) {
    if (!_identity) return;
    Kit& kit = Kit::Of(canvas);
    const ButtonParts chip = kit.Button(
        canvas, "DEV", {-62, 106, 110, 26, Anchor::TopRight},
        Filled(palette::Clear, palette::CameraTimber, palette::CameraTimber, 11), [this] { CycleRole(); });
    _roleChip = &chip.Rect->Object();
    _roleChip->SetName("RoleChip");
    _roleText = chip.Caption;
    RefreshRole();
    // The caption at the chip's size: 17 points do not fit 48 × 26.
    _logButton =
        &kit.Button(canvas, "Logg", {-10, 106, 48, 26, Anchor::TopRight},
                    Filled(palette::Clear, palette::CameraDim, palette::CameraDim, 11), [this] { ShowLog(); })
             ->Object();
}

void CheckUi::BuildLogPanel(GameObject& canvas) {
    Kit& kit = Kit::Of(canvas);
    _logPanel = &kit.Block(canvas, "Log", Place::Fill(8, 110, 8, 150), palette::LogGround)->Object();
    _logPanel->AddComponent<engine::RectMask>();
    // Below "Lukk", so that the button covers none of the lines.
    _logText = kit.Text(*_logPanel, _logLines.Text(), {10, 50, 354, 900},
                        Style(11, palette::Ink, TextAnchor::UpperLeft, false, true), LabelName);
    kit.Button(*_logPanel, "Lukk", {-8, 8, 76, 36, Anchor::TopRight},
               Filled(palette::Panel, palette::Ink, palette::CameraDim), [this] { TryCloseLog(); });
    Kit::Show(_logPanel, false);
    _logListening = GetPlatform().Log.Listen(
        [this](const std::string& m, const std::string& s, engine::LogLevel l) { OnLogLine(m, s, l); });
}

void CheckUi::OnDestroy() {
    _logListening.Reset();
    _subscriptions.clear();
}

// --- Steps and visibility ---------------------------------------------------------------------------------

bool CheckUi::CardOpen() const {
    return Kit::Showing(_card);
}

bool CheckUi::LogOpen() const {
    return Kit::Showing(_logPanel);
}

bool CheckUi::LaunchShowing() const {
    return Kit::Showing(_launch);
}

void CheckUi::OnStep(Step step) {
    _step = step;
    if (CornerStep(step)) ShowCard(false);  // first, so that the bar can take the card's place
    ShowPlaceBar(CornerStep(step) || step == Step::Placed);
    if (step == Step::Placed) _controlsOpen = true;  // a placed model comes with its adjustment bar
    RefreshPlaceButtons();
    if (step != Step::NotReady) HideLaunch();
    RefreshAdjust();
}

void CheckUi::Resync() {
    OnStep(_step);
}

void CheckUi::ShowCard(bool on) {
    const bool show = on && _kontrollVisible;
    if (!show && _valueField) {
        // A hidden field must not go on taking the keys.
        if (engine::EventSystem* es = engine::EventSystem::Current(GetWorld());
            es && es->Selected() == &_valueField->Object())
            es->SetSelected(nullptr);
    }
    Kit::Show(_card, show);
    RefreshAdjust();
}

void CheckUi::ShowPlaceBar(bool on) {
    const bool stepHasBar = CornerStep(_step) || _step == Step::Placed;
    Kit::Show(_placeBar, on && _kontrollVisible && stepHasBar && !CardOpen());
}

void CheckUi::ShowControls(bool on) {
    _controlsOpen = on;
    RefreshAdjust();
}

void CheckUi::RefreshAdjust() {
    const bool placed = _kontrollVisible && _step == Step::Placed;
    Kit::Show(_adjustBar, placed && _controlsOpen);
    Kit::Show(_kontroller, placed && !_controlsOpen);
    // Above the placement bar, or above the element card while that is open.
    if (_kontroller)
        if (auto* rt = _kontroller->GetComponent<engine::RectTransform>())
            rt->AnchoredPosition.y = CardOpen() ? KontrollerOverCard : KontrollerOverBar;
}

void CheckUi::SetKontrollVisible(bool on) {
    _kontrollVisible = on;
    Kit::Show(_reticle, on);
    if (_hintText) Kit::Show(&_hintText->Object(), on);
    Kit::Show(_hintPanel, on && !_hint.empty());
    if (!on) {
        ShowCard(false);
        ShowPlaceBar(false);
    }
    ShowControls(_controlsOpen);
}

void CheckUi::SetHint(std::string_view text, glm::vec4 colour) {
    _hint.assign(text);
    Kit::SetText(_hintText, _hint, colour);
    Kit::Show(_hintPanel, _kontrollVisible && !_hint.empty());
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
    Kit::Show(_topBar, on);
    Kit::Show(_roleChip, on);
    Kit::Show(_logButton, on);
    if (!on) {
        CloseAsk();
        Kit::Show(_logPanel, false);
    }
}

void CheckUi::HideLaunch() {
    Kit::Show(_launch, false);
}

void CheckUi::SayFromOutside(std::string_view text, float) {
    SetHint(text, palette::CameraTimber);
    _stall.Restart();
}

void CheckUi::RefreshPlaceButtons() {
    const bool pending = _flow && _flow->Pending().has_value();
    const PlaceBarButtons b = PlaceBarButtons::For(_step, _kontrollVisible, pending);
    Kit::Show(&_action.Rect->Object(), b.Action);
    Kit::Show(&_aimAgain.Rect->Object(), b.AimAgain);
    Kit::Show(&_flip.Rect->Object(), b.Flip);
    Kit::Show(&_restart.Rect->Object(), b.Restart);
    if (_flow && _shown.PendingPoint != int(pending)) {
        _shown.PendingPoint = int(pending);
        Kit::SetText(_action.Caption, _flow->ActionLabel());
    }
}

// --- Selection, comparing and recording
// ----------------------------------------------------------------------

void CheckUi::OnSelected(const core::ElementPtr& e) {
    if (!e) {
        ShowCard(false);
        ShowPlaceBar(true);
        return;
    }
    ShowPlaceBar(false);
    const CheckSession::SpecifiedSize spec = _session->Specified();
    Kit::SetText(_title, ElementCardText::Title(*e));
    Kit::SetText(_sizeLine, ElementCardText::SizeLine(*e, spec.WidthMm, spec.HeightMm));
    Kit::SetText(_facts, ElementCardText::FactsLine(spec.Source, _session->ToleranceFor(e)));
    _valueField->SetTextWithoutNotify("");
    ShowDeviation("\u2014", palette::CameraDim);
    std::string prices;
    if (_work) prices = ElementCardText::PriceLine(_work->Prices(), e.get(), _work->ChosenTilvalg());
    Kit::SetText(_priceLine, prices);
    ShowCard(true);
    ShowPlaceBar(false);
    // The adjustment bar would lie over the card's numbers: it gives way, and "Kontroller" brings it back.
    if (CardOpen() && _controlsOpen) ShowControls(false);
}

void CheckUi::ShowDeviation(std::string_view text, glm::vec4 colour) {
    Kit::SetText(_deviation, text, colour);
}

void CheckUi::Recompute() {
    const std::optional<double> value = CheckNumberFormat::ReadTyped(_valueField->GetText());
    if (!value) {
        ShowDeviation("\u2014", palette::CameraDim);
        return;
    }
    const std::optional<core::Delta> delta = _session ? _session->Evaluate(*value) : std::nullopt;
    if (!delta) {
        ShowDeviation("\u2014", palette::CameraDim);
        SetHint(core::Strings::Get("check.no_spec"), palette::CameraDim);
        return;
    }
    const core::Grade g = delta->Grade();
    ShowDeviation(delta->Text(), g == core::Grade::Ok     ? palette::Ok
                                 : g == core::Grade::Warn ? palette::CameraTimber
                                                          : palette::Bad);
    const std::string hint = _session->TooUncertainToJudge()
                                 ? "Plasseringen er \u00B1" + DeviceFixed(_session->ConfidenceMm(), 0) +
                                       " mm \u2014 mål med utstyr før du dømmer"
                                 : core::ChecklistRules::Wording(*delta, false);
    SetHint(hint, g == core::Grade::Ok ? palette::CameraDim : palette::CameraTimber);
}

void CheckUi::Record(core::Verdict verdict) {
    if (!_session) return;
    const std::optional<double> value = CheckNumberFormat::ReadTyped(_valueField->GetText());
    const std::optional<RecordOutcome> outcome = _session->Record(verdict, value, std::nullopt);
    const bool godkjent = verdict == core::Verdict::Godkjent;
    const std::string said = godkjent ? "Godkjent" : "Avvik";
    if (outcome && outcome->Status == RecordStatus::Saved)
        SetHint(said + " lagret", godkjent ? palette::Ok : palette::Bad);
    else if (outcome && outcome->Status == RecordStatus::NotSaved)
        // Nothing was kept, on the disk or in memory: the error lines are in the log panel, which they
        // opened, and the same verdict can be recorded again.
        SetHint(said + " ble ikke lagret \u2014 telefonen kunne ikke skrive den. Se loggen.", palette::Bad);
    else if (outcome)
        // The write rule refused it (its warning is in the log): say so, not nothing.
        SetHint("Ikke lagret \u2014 bare de som er med på et åpent prosjekt kan registrere.", palette::Bad);
    ShowCard(false);
    ShowPlaceBar(true);  // the bar comes back in the card's place
}

// --- Moving the model
// ------------------------------------------------------------------------------------------

void CheckUi::Move(int right, int forward) {
    if (!_placement) return;
    engine::Camera* cam = _flow && _flow->Cam() ? _flow->Cam() : engine::Camera::Main(GetWorld());
    if (!cam) return;
    glm::vec3 r = cam->GetTransform().Right(), f = cam->GetTransform().Forward();
    r.y = 0;
    f.y = 0;
    // Looking straight up or down there is no "away along the ground".
    if (glm::dot(r, r) < 1e-6f || glm::dot(f, f) < 1e-6f) return;
    if (glm::length(r) > 1e-5f) r = glm::normalize(r);
    if (glm::length(f) > 1e-5f) f = glm::normalize(f);
    _placement->NudgeStepMm = _stepMm;
    _placement->Nudge(r * static_cast<float>(right) + f * static_cast<float>(forward));
}

void CheckUi::TurnMm(int sign) {
    if (!_placement) return;
    _placement->NudgeStepMm = _stepMm;
    _placement->NudgeTurnMm(sign);
}

void CheckUi::Corner(int cx, int cz, int sign) {
    if (!_placement) return;
    _placement->NudgeStepMm = _stepMm;
    _placement->NudgeCorner(cx, cz, sign);
}

void CheckUi::Turn(int sign) {
    if (_placement) _placement->NudgeYaw(static_cast<float>(sign) * _rotDeg);
}

void CheckUi::Lift(bool up) {
    if (!_placement) return;
    _placement->NudgeStepMm = _stepMm;
    _placement->Nudge({0, up ? 1.0f : -1.0f, 0});
}

// --- Number prompts
// ------------------------------------------------------------------------------------------

void CheckUi::CycleStep() {
    AskFor("Hvor langt flytter ett trykk?", "mm", _stepMm, MinStepMm, MaxStepMm, [this](float v) {
        _stepMm = v;
        Kit::SetText(_stepCaption, CheckNumberFormat::Float(_stepMm) + " mm");
    });
}

void CheckUi::CycleRot() {
    AskFor("Hvor mye dreier ett trykk?", "\u00B0", _rotDeg, MinRotDeg, MaxRotDeg,
           [this](float v) { _rotDeg = v; });
}

void CheckUi::AskFor(std::string_view title, std::string_view unit, float current, float lo, float hi,
                     std::function<void(float)> apply) {
    if (!_prompt) return;
    _prompt->Open({std::string(title), std::string(unit), current, lo, hi}, std::move(apply),
                  [this](const NumberAnswer& refused) { OnRefused(refused); });
}

void CheckUi::Accept(const std::optional<std::string>& text) {
    if (_prompt && _prompt->IsOpen()) _prompt->Accept(text);
}

void CheckUi::OnRefused(const NumberAnswer& answer) {
    SetHint(answer.Refusal, palette::Bad);
    // The prompt's veil would dim the hint: it comes over the veil while the prompt is open.
    if (!_hintRaised && _hintPanel && _hintText) {
        _hintRaised = true;
        _hintIndex = _hintPanel->GetTransform().SiblingIndex();
        _hintPanel->GetComponent<engine::KeepOnTop>()->SetEnabled(true);
        _hintText->Object().GetComponent<engine::KeepOnTop>()->SetEnabled(true);
    }
}

void CheckUi::LowerHint() {
    if (!_hintRaised) return;
    _hintRaised = false;
    _hintPanel->GetComponent<engine::KeepOnTop>()->SetEnabled(false);
    _hintText->Object().GetComponent<engine::KeepOnTop>()->SetEnabled(false);
    // Back between the reticle and the element card.
    _hintPanel->GetTransform().SetSiblingIndex(_hintIndex);
    _hintText->Object().GetTransform().SetSiblingIndex(_hintIndex + 1);
}

void CheckUi::CloseAsk() {
    if (_prompt) _prompt->Close();
    LowerHint();
}

// --- Log panel, role chip, back
// -----------------------------------------------------------------------------

void CheckUi::OnLogLine(const std::string& message, const std::string& stack, engine::LogLevel level) {
    const bool opens = _logLines.Add(message, stack, level);
    Kit::SetText(_logText, _logLines.Text());
    if (opens) ShowLog();
}

void CheckUi::ShowLog() {
    if (!_logPanel) return;
    Kit::Show(_logPanel, true);
    _logPanel->GetTransform().SetAsLastSibling();
}

bool CheckUi::TryCloseLog() {
    if (!LogOpen()) return false;
    Kit::Show(_logPanel, false);
    _stall.Dismissed();
    return true;
}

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
    if (_identity) Kit::SetText(_roleText, "DEV \u00B7 " + _identity->PersonaLabel());
    if (_scopeButton)
        Kit::Show(_scopeButton,
                  _identity && _identity->HasOpenProject() && _identity->May(core::Can::RecordObservation));
}

void CheckUi::ConnectScope(std::function<void()> openForCurrent) {
    _openScope = std::move(openForCurrent);
    if (!_card || !_openScope || _scopeButton) return;
    _scopeButton = &Kit::Of(*_card)
                        .Button(*_card, "Sjekkliste her", {-16, 18, 150, 40, Anchor::TopRight},
                                Filled(palette::CameraTimber, palette::CameraGround),
                                [this] {
                                    if (_openScope) _openScope();
                                })
                        ->Object();
    RefreshRole();
}

void CheckUi::DrawOverlaysOnTop() {
    if (_logPanel) _logPanel->GetTransform().SetAsLastSibling();
    if (_launch) _launch->GetTransform().SetAsLastSibling();
}

// --- Each frame
// ----------------------------------------------------------------------------------------------

void CheckUi::LateUpdate() {
    if (!_built) return;
    StallWatcher::Frame f;
    f.UnscaledSeconds = GetWorld().Time().DeltaTime;
    f.LogOpen = LogOpen();
    f.NotReady = _step == Step::NotReady;
    f.LaunchShowing = LaunchShowing();
    f.Covered = Covered && Covered();
    if (_stall.Tick(f)) ShowLog();
    if (_hintRaised && !(_prompt && _prompt->IsOpen())) LowerHint();
    RefreshReadouts();
}

void CheckUi::RefreshReadouts() {
    // Walked distance, in the second corner step only.
    if (_flow && _step == Step::SecondCorner) {
        const float m = _flow->MetresFromFirst();
        const int tenths = static_cast<int>(std::lround(m * 10));
        if (tenths != _shown.WalkedTenths) {
            _shown.WalkedTenths = tenths;
            Kit::SetText(_walked, DeviceFixed(m, 1) + " m fra første punkt",
                         m < 2 ? palette::CameraTimber : palette::CameraDim);
        }
    } else if (_shown.WalkedTenths != -1) {
        _shown.WalkedTenths = -1;
        Kit::SetText(_walked, "");
    }

    RefreshPlaceButtons();

    // The turn note: how far one turn press moves the far end, over what length.
    if (_placement) {
        const float r = _placement->TurnReferenceM();
        const int tenths = r > 0 ? static_cast<int>(std::lround(r * 10)) : 0;
        if (tenths != _shown.TurnTenths || _stepMm != _shown.TurnStep) {
            _shown.TurnTenths = tenths;
            _shown.TurnStep = _stepMm;
            Kit::SetText(_turnNote, r > 0 ? CheckNumberFormat::Float(_stepMm) + " mm målt over " +
                                                DeviceFixed(r, 1) + " m"
                                          : "venter på målene");
        }
    }

    // The placement's uncertainty at the selected element.
    const float c = _session ? _session->ConfidenceMm() : -1;
    if (c != _shown.Confidence) {
        _shown.Confidence = c;
        const UncertaintyLine line = UncertaintyLine::For(c);
        Kit::SetText(_uncertainty, line.Text, line.TooLarge ? palette::Bad : palette::CameraDim);
    }

    // The outbox.
    const int pending = _work ? _work->Unsent() : 0;
    if (_work && pending != _shown.Pending) {
        _shown.Pending = pending;
        Kit::SetText(_outboxLine, _work->Outbox().StatusLineNo(),
                     pending > 0 ? palette::CameraTimber : palette::CameraDim);
    }
}

}  // namespace tommerly::app
