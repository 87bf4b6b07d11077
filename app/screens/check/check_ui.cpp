#include "app/screens/check/check_ui.h"

#include <cmath>

#include "app/checking/check_session.h"
#include "app/placement/device_number.h"
#include "app/placement/placement_controller.h"
#include "app/screens/check/check_number_format.h"
#include "app/screens/check/element_card_text.h"
#include "app/screens/check/launch_card.h"
#include "app/screens/check/observation_persister.h"
#include "app/screens/check/place_bar_buttons.h"
#include "app/screens/check/uncertainty_line.h"
#include "app/screens/kit/kit.h"
#include "app/screens/kit/number_prompt.h"
#include "app/shell/app_root.h"
#include "app/shell/event_system_shim.h"
#include "app/storage/local_store.h"
#include "core/checklists/checklist_rules.h"
#include "core/org/can.h"
#include "core/strings/strings.h"
#include "engine/platform/data_flush.h"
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
using W = CheckWidgets;

namespace {

constexpr const char* FirstHint = "Laster modellen \u2026";
constexpr float KontrollerOverBar = 104;  // units above the bottom edge
constexpr float KontrollerOverCard = 304;

bool CornerStep(Step s) {
    return s == Step::FirstCorner || s == Step::SecondCorner;
}

W::LabelStyle Style(float size, glm::vec4 colour, TextAnchor align = TextAnchor::MiddleLeft,
                    bool bold = false, bool wrap = false) {
    return {size, colour, align, bold, wrap};
}

// A rectangle across the bottom edge of its parent, `from` to `to` units above it.
engine::RectTransform* BottomBand(GameObject& parent, const std::string& name, float from, float to,
                                  glm::vec4 colour) {
    return W::Panel(parent, name, {0, 0}, {1, 0}, {0, from}, {0, to}, colour);
}

}  // namespace

// The outbox's entries carry UTC: the platform clock's, read when an entry is made.
CheckUi::CheckUi() : _queue([this] { return GetPlatform().Clock.UtcNow(); }) {}

CheckUi::CheckUi(const Deps& deps) : CheckUi() {
    _session = deps.Session;
    _placement = deps.Placement;
    _app = deps.App;
    _flow = deps.Flow;
}

engine::Transform* CheckUi::CanvasTransform() const {
    return _canvas ? &_canvas->GetTransform() : nullptr;
}

// --- Building -------------------------------------------------------------------------------------------

void CheckUi::Build(GameObject& parent) {
    if (_built) return;
    _built = true;
    // 1: the outbox as it was left.
    engine::Platform& platform = parent.GetWorld().GetPlatform();
    LocalStore::LoadOutbox(platform, &_queue);

    // 2: every recorded observation is kept.
    if (_session)
        _subscriptions.push_back(
            _session->Recorded.Subscribe([this](const core::ObservationPtr& o) { OnRecorded(*o); }));

    // 3: the canvas, taking touches.
    _canvas = parent.CreateChild("UI");
    auto* canvas = _canvas->AddComponent<engine::Canvas>();
    canvas->ReferenceResolution = {390, 844};
    canvas->MatchWidthOrHeight = 0.5f;
    _canvas->AddComponent<engine::GraphicRaycaster>();
    if (!parent.GetWorld().FindComponent<EventSystemShim>(true)) _canvas->AddComponent<EventSystemShim>();
    // The screen canvas's kit: every screen under it builds with it and shares its font roles.
    std::shared_ptr<Typo> fonts;
    if (const Kit* other = parent.GetWorld().FindComponent<Kit>(true)) fonts = other->SharedFonts();
    Kit* kit = _canvas->AddComponent<Kit>(platform, std::move(fonts));
    NumberPromptStyle prompt;
    prompt.Backdrop = PromptBackdrop;
    prompt.Card = Ground;
    prompt.Ink = Ink;
    prompt.Dim = Dim;
    prompt.Accent = Timber;
    prompt.OnAccent = OnTimber;
    prompt.FieldFill = FieldFill;
    _prompt = std::make_unique<NumberPrompt>(*kit, *_canvas, prompt);

    // 4: the regions, later ones over earlier ones.
    BuildTopBar(*_canvas);
    BuildHint(*_canvas);
    BuildCard(*_canvas);
    BuildPlaceBar(*_canvas);
    BuildAdjustBar(*_canvas);
    _kontroller =
        &W::Button(*_canvas, "Kontroller", {W::Anchor::BottomRight, -10, KontrollerOverBar, 110, 34}, Timber,
                   OnTimber, std::nullopt, [this] { ShowControls(true); })
             .Rect->Object();
    W::Show(_kontroller, false);
    BuildRoleAndLog(*_canvas);
    BuildLogPanel(*_canvas);
    LaunchCard::Parts launch = LaunchCard::Build(*_canvas);
    _launch = launch.Root;
    _stageLine = launch.Stage;

    // 5: nothing is placed yet.
    OnStep(Step::NotReady);

    // 6: what the partners say.
    if (_session)
        _subscriptions.push_back(
            _session->Selected.Subscribe([this](const core::ElementPtr& e) { OnSelected(e); }));
    if (_placement)
        _subscriptions.push_back(_placement->Warned.Subscribe([this](const std::string& m) { OnWarned(m); }));
    if (_app) {
        _subscriptions.push_back(_app->Failed.Subscribe([this](const std::string& m) {
            SetHint(m, Bad);
            W::SetText(_stageLine, m);
        }));
        _subscriptions.push_back(
            _app->Progress.Subscribe([this](const std::string& stage) { W::SetText(_stageLine, stage); }));
        _subscriptions.push_back(
            _app->WhoChanged.Subscribe([this](const core::PrincipalPtr&) { RefreshRole(); }));
    }
    if (_flow) {
        _subscriptions.push_back(_flow->Hint.Subscribe([this](const std::string& m) { SetHint(m, Dim); }));
        _subscriptions.push_back(_flow->StepChanged.Subscribe([this](Step s) { OnStep(s); }));
    }

    // 7: the first words; the card closed, the placement bar allowed.
    SetHint(FirstHint, Dim);
    ShowCard(false);
}

void CheckUi::BuildTopBar(GameObject& canvas) {
    _topBar = &W::Panel(canvas, "TopBar", {0, 1}, {1, 1}, {0, -56}, {0, 0}, Ground)->Object();
    W::Button(*_topBar, "\u2039", W::Left(6, -8, 38, 40), Clear, Timber, std::nullopt,
              [this] { BackRequested.Raise(); });
    W::Label(*_topBar, "TOMMERLY", W::Left(48, -8, 200, 18), Style(13, Ink, TextAnchor::MiddleLeft, true));
    W::Label(*_topBar, "VU Zorid", W::Left(48, -26, 200, 16), Style(11, Dim));
    _uncertainty = W::Label(*_topBar, "ikke plassert", W::Right(-14, -12, 140, 18),
                            Style(13, Dim, TextAnchor::MiddleRight));
    _outboxLine = W::Label(*_topBar, "Alt er sendt", W::Right(-14, -30, 140, 16),
                           Style(11, Dim, TextAnchor::MiddleRight));
}

void CheckUi::BuildHint(GameObject& canvas) {
    engine::RectTransform* reticle = W::Block(canvas, "Reticle", W::Centre(0, 0, 12, 12), ReticleColour);
    reticle->Object().GetComponent<engine::Image>()->RaycastTarget = false;
    _reticle = &reticle->Object();
    engine::RectTransform* panel = W::Block(canvas, "HintPanel", W::Centre(0, 150, 340, 74), HintPanelColour);
    panel->Object().GetComponent<engine::Image>()->RaycastTarget = false;
    _hintPanel = &panel->Object();
    _hintText = W::Label(canvas, "", W::Centre(0, 150, 330, 60),
                         Style(13, Ink, TextAnchor::MiddleCenter, false, true));
    // Over the number prompt's veil (level 1) while a refusal is shown; off otherwise.
    for (GameObject* o : {_hintPanel, &_hintText->Object()}) {
        auto* top = o->AddComponent<engine::KeepOnTop>();
        top->Level = 2;
        top->SetEnabled(false);
    }
}

void CheckUi::BuildCard(GameObject& canvas) {
    _card = &BottomBand(canvas, "Card", 0, 296, Ground)->Object();
    _title = W::Label(*_card, "", W::Left(16, -18, 320, 24), Style(17, Ink, TextAnchor::MiddleLeft, true));
    _sizeLine = W::Label(*_card, "", W::Left(16, -50, 340, 36), Style(30, Ink, TextAnchor::MiddleLeft, true));
    _sizeLine->Font = Kit::Of(canvas).Fonts().Mono();
    _facts =
        W::Label(*_card, "", W::Left(16, -84, 340, 34), Style(12, Dim, TextAnchor::UpperLeft, false, true));

    // The measured value, in a field that brings up the decimal keyboard.
    engine::RectTransform* field = W::Block(*_card, "Measured", W::Left(16, -124, 200, 44), FieldFill);
    GameObject& f = field->Object();
    engine::Text* placeholder = W::Label(f, "Skriv målt verdi i mm", {}, Style(15, Dim));
    W::Inset(placeholder, 10);
    engine::Text* typed = W::Label(f, "", {}, Style(18, Ink));
    W::Inset(typed, 10);
    _valueField = f.AddComponent<engine::InputField>();
    _valueField->TextComponent = typed;
    _valueField->Placeholder = placeholder;
    _valueField->ContentType = engine::InputContentType::DecimalNumber;
    _valueField->OnValueChanged.Add([this](const std::string&) { Recompute(); });

    _deviation = W::Label(*_card, "\u2014", W::Right(-16, -124, 140, 44),
                          Style(22, Dim, TextAnchor::MiddleRight, true));
    _priceLine = W::Label(*_card, "", W::Left(16, -178, 340, 40),
                          Style(12, Timber, TextAnchor::UpperLeft, false, true));
    W::Button(*_card, "Godkjent", W::Left(16, -226, 170, 56), Ok, OnOk, std::nullopt,
              [this] { Record(core::Verdict::Godkjent); });
    W::Button(*_card, "Avvik", W::Right(-16, -226, 170, 56), Ground, Bad, Bad,
              [this] { Record(core::Verdict::Avvik); });
}

void CheckUi::BuildPlaceBar(GameObject& canvas) {
    _placeBar = &BottomBand(canvas, "PlaceBar", 0, 96, Ground)->Object();
    // The left button stops short of the right one (16 + 240 would run 2 units under its outline).
    constexpr float LeftWidth = 230;
    _action = W::Button(*_placeBar, "Sikt punkt", W::Left(16, -20, LeftWidth, 56), Timber, OnTimber,
                        std::nullopt, [this] {
                            if (_flow) _flow->MarkCorner();
                        });
    _aimAgain =
        W::Button(*_placeBar, "Sikt på nytt", W::Right(-16, -20, 120, 56), Ground, Timber, Timber, [this] {
            if (_flow) _flow->AimAgain();
        });
    _flip = W::Button(*_placeBar, "Snu 180°", W::Left(16, -20, LeftWidth, 56), Ground, Ink, Timber, [this] {
        if (_flow) _flow->Flip();
    });
    _restart = W::Button(*_placeBar, "Start på nytt", W::Right(-16, -20, 120, 56), Ground, Dim, Dim, [this] {
        if (_flow) _flow->Restart();
    });
    // Under the buttons, inside the bar's 96 units.
    _walked = W::Label(*_placeBar, "", W::Right(-16, -77, 200, 18), Style(15, Dim, TextAnchor::MiddleRight));
    _walked->Font = Kit::Of(canvas).Fonts().Mono();
}

void CheckUi::BuildAdjustBar(GameObject& canvas) {
    _adjustBar = &BottomBand(canvas, "AdjustBar", 96, 452, AdjustBarColour)->Object();
    GameObject& bar = *_adjustBar;
    W::Button(bar, "Skjul", W::Right(-10, -8, 66, 30), Ground, Dim, Dim, [this] { ShowControls(false); });
    W::Button(bar, "\u25C0 Vri", W::Left(12, -8, 80, 42), Ground, Timber, Timber, [this] { TurnMm(-1); });
    W::Button(bar, "Vri \u25B6", W::Right(-100, -8, 80, 42), Ground, Timber, Timber, [this] { TurnMm(+1); });
    // Between the two turn buttons (which stand at 12..92 and 210..290).
    _turnNote = W::Label(bar, "venter på målene", W::Left(98, -10, 106, 36),
                         Style(10, Dim, TextAnchor::UpperCenter, false, true));
    _turnNote->Font = Kit::Of(canvas).Fonts().Mono();

    // The direction pad: "▲" always moves the model away from the viewer along the ground.
    W::Button(bar, "\u25B2", W::Left(167, -56, 56, 40), Ground, Ink, Dim, [this] { Move(0, +1); });
    W::Button(bar, "\u25BC", W::Left(167, -148, 56, 40), Ground, Ink, Dim, [this] { Move(0, -1); });
    W::Button(bar, "\u25C0", W::Left(82, -100, 60, 44), Ground, Ink, Dim, [this] { Move(-1, 0); });
    W::Button(bar, "\u25B6", W::Left(248, -100, 60, 44), Ground, Ink, Dim, [this] { Move(+1, 0); });
    _stepCaption = W::Button(bar, CheckNumberFormat::Float(_stepMm) + " mm", W::Left(147, -100, 96, 44),
                             Ground, Timber, Timber, [this] { CycleStep(); })
                       .Caption;

    W::Label(bar, "Vatring \u2014 hev eller senk et hjørne", W::Left(14, -196, 300, 16), Style(11, Dim));
    const struct {
        const char* Letter;
        int Cx, Cz;
    } corners[] = {{"A", -1, -1}, {"B", +1, -1}, {"C", +1, +1}, {"D", -1, +1}};
    for (int i = 0; i < 4; ++i) {
        const auto& c = corners[i];
        const float x = 14 + 91.0f * static_cast<float>(i);
        GameObject* column = bar.CreateChild(std::string("Corner ") + c.Letter);
        column->AddComponent<engine::RectTransform>()->Stretch();
        W::Button(*column, "\u25B2", W::Left(x, -216, 84, 30), Ground, Ink, Dim,
                  [this, c] { Corner(c.Cx, c.Cz, +1); });
        engine::Text* letter = W::Label(*column, c.Letter, W::Left(x, -248, 84, 20),
                                        Style(13, Timber, TextAnchor::MiddleCenter, true));
        letter->Font = Kit::Of(canvas).Fonts().Mono();
        W::Button(*column, "\u25BC", W::Left(x, -270, 84, 30), Ground, Ink, Dim,
                  [this, c] { Corner(c.Cx, c.Cz, -1); });
    }
    W::Button(bar, "Nullstill alle justeringer", W::Left(14, -312, 362, 34), Ground, Dim, Dim, [this] {
        if (_placement) _placement->ResetNudge();
    });
}

void CheckUi::BuildRoleAndLog(GameObject& canvas) {
    if (!_app) return;
    W::ButtonParts chip = W::Button(
        canvas, "DEV", W::Right(-62, -106, 110, 26), Clear, Timber, Timber, [this] { CycleRole(); }, 11);
    _roleChip = &chip.Rect->Object();
    _roleChip->SetName("RoleChip");
    _roleText = chip.Caption;
    RefreshRole();
    // The caption at the chip's size: 17 points do not fit 48 × 26.
    _logButton = &W::Button(
                      canvas, "Logg", W::Right(-10, -106, 48, 26), Clear, Dim, Dim, [this] { ShowLog(); }, 11)
                      .Rect->Object();
}

void CheckUi::BuildLogPanel(GameObject& canvas) {
    _logPanel = &W::Panel(canvas, "Log", {0, 0}, {1, 1}, {8, 150}, {-8, -110}, LogPanelColour)->Object();
    _logPanel->AddComponent<engine::RectMask>();
    // Below "Lukk", so that the button covers none of the lines.
    _logText = W::Label(*_logPanel, _logLines.Text(), W::Left(10, -50, 354, 900),
                        Style(11, Ink, TextAnchor::UpperLeft, false, true));
    W::Button(*_logPanel, "Lukk", W::Right(-8, -8, 76, 36), LogCloseFill, Ink, Dim,
              [this] { TryCloseLog(); });
    W::Show(_logPanel, false);
    _logListening = GetPlatform().Log.Listen(
        [this](const std::string& m, const std::string& s, engine::LogLevel l) { OnLogLine(m, s, l); });
}

void CheckUi::OnDestroy() {
    _logListening.Reset();
    _subscriptions.clear();
}

// --- Steps and visibility ---------------------------------------------------------------------------------

bool CheckUi::CardOpen() const {
    return W::Showing(_card);
}

bool CheckUi::LogOpen() const {
    return W::Showing(_logPanel);
}

bool CheckUi::LaunchShowing() const {
    return W::Showing(_launch);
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
    W::Show(_card, show);
    RefreshAdjust();
}

void CheckUi::ShowPlaceBar(bool on) {
    const bool stepHasBar = CornerStep(_step) || _step == Step::Placed;
    W::Show(_placeBar, on && _kontrollVisible && stepHasBar && !CardOpen());
}

void CheckUi::ShowControls(bool on) {
    _controlsOpen = on;
    RefreshAdjust();
}

void CheckUi::RefreshAdjust() {
    const bool placed = _kontrollVisible && _step == Step::Placed;
    W::Show(_adjustBar, placed && _controlsOpen);
    W::Show(_kontroller, placed && !_controlsOpen);
    // Above the placement bar, or above the element card while that is open.
    if (_kontroller)
        if (auto* rt = _kontroller->GetComponent<engine::RectTransform>())
            rt->AnchoredPosition.y = CardOpen() ? KontrollerOverCard : KontrollerOverBar;
}

void CheckUi::SetKontrollVisible(bool on) {
    _kontrollVisible = on;
    W::Show(_reticle, on);
    if (_hintText) W::Show(&_hintText->Object(), on);
    W::Show(_hintPanel, on && !_hint.empty());
    if (!on) {
        ShowCard(false);
        ShowPlaceBar(false);
    }
    ShowControls(_controlsOpen);
}

void CheckUi::SetHint(std::string_view text, glm::vec4 colour) {
    _hint.assign(text);
    W::SetText(_hintText, _hint, colour);
    W::Show(_hintPanel, _kontrollVisible && !_hint.empty());
}

void CheckUi::OnWarned(const std::string& message) {
    // The walk-away warning comes every frame while it holds: the same words again on the next frame do not
    // push out what the user was told since (that a verdict was saved, say).
    const int64_t frame = GetWorld().Time().FrameCount;
    const bool repeated = message == _lastWarning && frame <= _lastWarningFrame + 1;
    _lastWarning = message;
    _lastWarningFrame = frame;
    if (!repeated) SetHint(message, Bad);
}

void CheckUi::SetTopBarVisible(bool on) {
    W::Show(_topBar, on);
    W::Show(_roleChip, on);
    W::Show(_logButton, on);
    if (!on) {
        CloseAsk();
        W::Show(_logPanel, false);
    }
}

void CheckUi::HideLaunch() {
    W::Show(_launch, false);
}

void CheckUi::SayFromOutside(std::string_view text, float) {
    SetHint(text, Timber);
    _stall.Restart();
}

void CheckUi::RefreshPlaceButtons() {
    const bool pending = _flow && _flow->Pending().has_value();
    const PlaceBarButtons b = PlaceBarButtons::For(_step, _kontrollVisible, pending);
    W::Show(&_action.Rect->Object(), b.Action);
    W::Show(&_aimAgain.Rect->Object(), b.AimAgain);
    W::Show(&_flip.Rect->Object(), b.Flip);
    W::Show(&_restart.Rect->Object(), b.Restart);
    if (_flow && _shown.PendingPoint != int(pending)) {
        _shown.PendingPoint = int(pending);
        W::SetText(_action.Caption, _flow->ActionLabel());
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
    W::SetText(_title, ElementCardText::Title(*e));
    W::SetText(_sizeLine, ElementCardText::SizeLine(*e, spec.WidthMm, spec.HeightMm));
    W::SetText(_facts, ElementCardText::FactsLine(spec.Source, _session->ToleranceFor(e)));
    _valueField->SetTextWithoutNotify("");
    ShowDeviation("\u2014", Dim);
    std::string prices;
    if (_features)
        prices = ElementCardText::PriceLine(_features->Prices(), e.get(), _features->ChosenTilvalg());
    W::SetText(_priceLine, prices);
    ShowCard(true);
    ShowPlaceBar(false);
    // The adjustment bar would lie over the card's numbers: it gives way, and "Kontroller" brings it back.
    if (CardOpen() && _controlsOpen) ShowControls(false);
}

void CheckUi::ShowDeviation(std::string_view text, glm::vec4 colour) {
    W::SetText(_deviation, text, colour);
}

void CheckUi::Recompute() {
    const std::optional<double> value = CheckNumberFormat::ReadTyped(_valueField->GetText());
    if (!value) {
        ShowDeviation("\u2014", Dim);
        return;
    }
    const std::optional<core::Delta> delta = _session ? _session->Evaluate(*value) : std::nullopt;
    if (!delta) {
        ShowDeviation("\u2014", Dim);
        SetHint(core::Strings::Get("check.no_spec"), Dim);
        return;
    }
    const core::Grade g = delta->Grade();
    ShowDeviation(delta->Text(), g == core::Grade::Ok ? Ok : g == core::Grade::Warn ? Timber : Bad);
    const std::string hint = _session->TooUncertainToJudge()
                                 ? "Plasseringen er \u00B1" + DeviceFixed(_session->ConfidenceMm(), 0) +
                                       " mm \u2014 mål med utstyr før du dømmer"
                                 : core::ChecklistRules::Wording(*delta, false);
    SetHint(hint, g == core::Grade::Ok ? Dim : Timber);
}

void CheckUi::Record(core::Verdict verdict) {
    if (!_session) return;
    const std::optional<double> value = CheckNumberFormat::ReadTyped(_valueField->GetText());
    const bool something = _session->Current() && _app;
    _recordedNow = _keptNow = false;
    _session->Record(verdict, value, std::nullopt);
    const bool godkjent = verdict == core::Verdict::Godkjent;
    _saving.reset();
    if (_recordedNow && _keptNow) {
        // "lagret" only once the write lasts (at once on the desktop; in the browser once the data folder's
        // copy is in the browser's storage).
        const uint64_t ticket = engine::DataFlush::Written();
        if (engine::DataFlush::Done(ticket)) {
            SetHint(godkjent ? "Godkjent lagret" : "Avvik lagret", godkjent ? Ok : Bad);
        } else {
            _saving = Saving{ticket, godkjent, godkjent ? "Godkjent — lagrer …" : "Avvik — lagrer …"};
            SetHint(_saving->Hint, Dim);
        }
    } else if (_recordedNow)
        // "lagret" only for what reached the disk; the error lines are in the log panel, which they opened.
        SetHint(std::string(godkjent ? "Godkjent" : "Avvik") +
                    " er registrert, men kunne ikke lagres på telefonen. Se loggen.",
                Bad);
    else if (something)
        // The session refused the write (its warning is in the log): say so, not nothing.
        SetHint("Ikke lagret \u2014 bare de som er med på et åpent prosjekt kan registrere.", Bad);
    ShowCard(false);
    ShowPlaceBar(true);  // the bar comes back in the card's place
}

void CheckUi::OnRecorded(const core::Observation& o) {
    _recordedNow = true;
    std::optional<std::string> projectId;
    if (_app && _app->CurrentProject()) projectId = _app->CurrentProject()->Id;
    _keptNow = ObservationPersister::Keep(GetPlatform(), _queue, projectId, o);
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
        W::SetText(_stepCaption, CheckNumberFormat::Float(_stepMm) + " mm");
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
    SetHint(answer.Refusal, Bad);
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
    W::SetText(_logText, _logLines.Text());
    if (opens) ShowLog();
}

void CheckUi::ShowLog() {
    if (!_logPanel) return;
    W::Show(_logPanel, true);
    _logPanel->GetTransform().SetAsLastSibling();
}

bool CheckUi::TryCloseLog() {
    if (!LogOpen()) return false;
    W::Show(_logPanel, false);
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
    if (!_app) return;
    _app->NextPersona();
    RefreshRole();
}

void CheckUi::RefreshRole() {
    if (_app) W::SetText(_roleText, "DEV \u00B7 " + _app->PersonaLabel());
    if (_scopeButton)
        W::Show(_scopeButton, _app && _app->HasOpenProject() && _app->May(core::Can::RecordObservation));
}

void CheckUi::ConnectScope(ScopeLadder* scope) {
    _scope = scope;
    if (!_card || !_scope || _scopeButton) return;
    _scopeButton =
        &W::Button(*_card, "Sjekkliste her", W::Right(-16, -18, 150, 40), Timber, OnTimber, std::nullopt,
                   [this] {
                       if (_scope) _scope->OpenForCurrent();
                   })
             .Rect->Object();
    RefreshRole();
}

void CheckUi::ConnectFeatures(FeatureTabs* features) {
    _features = features;
    // The log panel and then the launch card draw over the tabs.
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
    if (_saving && engine::DataFlush::Done(_saving->Ticket)) {
        // Only over its own hint: what the user did since keeps its words.
        if (_hint == _saving->Hint)
            SetHint(_saving->Godkjent ? "Godkjent lagret" : "Avvik lagret", _saving->Godkjent ? Ok : Bad);
        _saving.reset();
    }
    RefreshReadouts();
}

void CheckUi::RefreshReadouts() {
    // Walked distance, in the second corner step only.
    if (_flow && _step == Step::SecondCorner) {
        const float m = _flow->MetresFromFirst();
        const int tenths = static_cast<int>(std::lround(m * 10));
        if (tenths != _shown.WalkedTenths) {
            _shown.WalkedTenths = tenths;
            W::SetText(_walked, DeviceFixed(m, 1) + " m fra første punkt", m < 2 ? Timber : Dim);
        }
    } else if (_shown.WalkedTenths != -1) {
        _shown.WalkedTenths = -1;
        W::SetText(_walked, "");
    }

    RefreshPlaceButtons();

    // The turn note: how far one turn press moves the far end, over what length.
    if (_placement) {
        const float r = _placement->TurnReferenceM();
        const int tenths = r > 0 ? static_cast<int>(std::lround(r * 10)) : 0;
        if (tenths != _shown.TurnTenths || _stepMm != _shown.TurnStep) {
            _shown.TurnTenths = tenths;
            _shown.TurnStep = _stepMm;
            W::SetText(_turnNote,
                       r > 0 ? CheckNumberFormat::Float(_stepMm) + " mm målt over " + DeviceFixed(r, 1) + " m"
                             : "venter på målene");
        }
    }

    // The placement's uncertainty at the selected element.
    const float c = _session ? _session->ConfidenceMm() : -1;
    if (c != _shown.Confidence) {
        _shown.Confidence = c;
        const UncertaintyLine line = UncertaintyLine::For(c);
        W::SetText(_uncertainty, line.Text, line.TooLarge ? Bad : Dim);
    }

    // The outbox.
    const int pending = _queue.PendingCount();
    if (pending != _shown.Pending) {
        _shown.Pending = pending;
        W::SetText(_outboxLine, _queue.StatusLineNo(), pending > 0 ? Timber : Dim);
    }
}

}  // namespace tommerly::app
