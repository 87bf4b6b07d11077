#include "app/screens/drawing/drawing_mode.h"

#include <glm/gtc/quaternion.hpp>

#include "app/model/element_bundle.h"
#include "app/model/element_picker.h"
#include "app/screens/drawing/drawing_shapes.h"
#include "app/screens/home/home_ui.h"
#include "app/screens/kit/kit.h"
#include "app/shell/app_root.h"
#include "core/common/invariant_number.h"
#include "core/common/unicode.h"
#include "core/org/can.h"
#include "engine/ar/ar_camera_background.h"
#include "engine/platform/platform.h"
#include "engine/render/camera.h"
#include "engine/scene/game_object.h"
#include "engine/scene/world.h"
#include "engine/ui/canvas.h"
#include "engine/ui/event_system.h"
#include "engine/ui/image.h"
#include "engine/ui/modal_layer.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "engine/ui/toast.h"

namespace tommerly::app {

using engine::GameObject;
using engine::RectTransform;
using engine::TextAnchor;
using Confirmed = AnchorPicker::Confirmed;

DrawingMode::DrawingMode(Deps deps)
    : _app(deps.App),
      _cam(deps.Cam),
      _background(deps.Background),
      _flow(deps.Flow),
      _check(std::move(deps.Check)),
      _features(std::move(deps.Features)),
      _home(deps.Home),
      _picker(deps.Picker) {}

void DrawingMode::Awake() {
    _markers.HangUnder(Object());
}

// --- Building ---

void DrawingMode::Build(GameObject& canvas) {
    if (_ui) return;
    Kit& kit = Kit::Of(canvas);
    _back = kit.Back().Register(BackSlot::Drawing, [this] { return TryBack(); });
    // One full-screen root that takes no touches, so that touches on the drawing reach the gestures.
    RectTransform* root = kit.Block(canvas, "Drawing", Place::Fill(), palette::Clear);
    root->Object().GetComponent<engine::Image>()->RaycastTarget = false;
    GameObject& ui = root->Object();
    _ui = &ui;
    BuildTop(kit, ui);
    BuildDock(kit, ui);
    _anchors.Build(
        kit, ui, [this] { StopPicking(); }, [this] { ConfirmPoint(); });
    _measure.Build(kit, ui, [this] { StopMeasuring(); });
    _layers.Build(
        kit, ui, [this](const std::string& kind) { ToggleKind(kind); },
        [this] { Toast("Ingen feil registrert ennå. Skannet som finner dem er ikke bygget.", 6); });
    ShowErrorCount();
    BuildPrompt(kit, ui);

    // The toast hangs beside the drawing, not in it: "AR lastes …" must still show once the drawing has
    // handed over to the check screen.
    _toast = kit.Toast(canvas, Place::Across(64, 56, 16, 16), palette::DrawingToastFill,
                       {.Size = 14, .Color = Ink, .Align = TextAnchor::MiddleCenter});
    _toast->Object().SetName("DrawingToast");

    ui.SetActive(false);

    if (AppRoot* app = _app.Get()) {
        // A project opened before its model had loaded shows the model once it has.
        _onReady = app->Ready.Subscribe([this] {
            if (_on) ShowModelHere();
        });
        // A persona switch that keeps the project open changes who sees what (one that loses it goes home
        // through `Evicted`).
        _onWho = app->WhoChanged.Subscribe([this](const core::PrincipalPtr&) {
            if (_on) FitToWho();
        });
    }
}

void DrawingMode::BuildTop(Kit& kit, GameObject& ui) {
    GameObject& top = kit.Block(ui, "Top", Place::Across(0, 56), Ground)->Object();
    // A chip: a Line rectangle round a Panel fill with a centred bold label.
    auto chip = [&](const std::string& label, const Place& at, std::function<void()> onTap) {
        RectTransform* c = DrawingShapes::Framed(kit, top, "Chip " + label, at, Line, Panel, 1);
        const float size = core::Unicode::ToUtf16(label).size() < 3 ? 17.0f : 13.0f;
        kit.Text(c->Object(), label, Place::Fill(),
                 {.Size = size, .Bold = true, .Color = Ink, .Align = TextAnchor::MiddleCenter});
        DrawingShapes::OnTap(c->Object(), std::move(onTap));
        return &c->Object();
    };
    chip("\u2039", {12, 13, 38, 30}, [this] { BackToProjects(); });
    _title =
        kit.Text(top, "", {60, 13, 270, 30},
                 {.Size = 13, .Bold = true, .Color = Dim, .Align = TextAnchor::MiddleCenter, .Wrap = false});
    _folkBtn = chip("Folk", {334, 13, 44, 30}, [this] {
        AppRoot* app = _app.Get();
        if (app && app->CurrentProject() && MembersRequested.HasSubscribers())
            MembersRequested.Raise(app->CurrentProject());
    });
}

void DrawingMode::BuildDock(Kit& kit, GameObject& ui) {
    GameObject& dock = kit.Block(ui, "Dock", Place::AcrossBottom(0, 92), Ground)->Object();
    _dock = &dock;
    kit.Block(dock, "hair", Place::Across(0, 1), Line);
    auto button = [&](const std::string& label, std::function<void()> onTap) {
        RectTransform* b =
            DrawingShapes::Span(kit, dock, label, 0, 0.19f, 4, 16, 56, DrawingShapes::Invisible);
        kit.Text(b->Object(), label, Place::Fill(),
                 {.Size = 12, .Bold = true, .Color = Dim, .Align = TextAnchor::MiddleCenter});
        DrawingShapes::OnTap(b->Object(), std::move(onTap));
        return &b->Object();
    };
    _lagBtn = button("Lag", [this] { ShowLayers(); });
    _malBtn = button("Mål", [this] { StartMeasuring(); });
    _sjekkBtn = button("Sjekk", [this] { ShowSjekk(); });
    RectTransform* ar = DrawingShapes::Span(kit, dock, "Ar", 0.6f, 0.98f, 4, 16, 56, Timber);
    kit.Text(ar->Object(), "Åpne i AR", Place::Fill(),
             {.Size = 14, .Bold = true, .Color = palette::OnTimber, .Align = TextAnchor::MiddleCenter});
    DrawingShapes::OnTap(ar->Object(), [this] { ShowPrompt(); });
    SetDock(true);
}

void DrawingMode::SetDock(bool withSjekk) {
    auto span = [](const engine::WeakRef<GameObject>& b, float from, float to) {
        if (!b) return;
        auto* rt = b->GetComponent<RectTransform>();
        rt->AnchorMin.x = from;
        rt->AnchorMax.x = to;
    };
    if (withSjekk) {
        span(_lagBtn, 0, DockWithSjekk[0]);
        span(_malBtn, DockWithSjekk[0], DockWithSjekk[1]);
        span(_sjekkBtn, DockWithSjekk[1], DockWithSjekk[2]);
    } else {
        span(_lagBtn, 0, 0.285f);
        span(_malBtn, 0.285f, 0.57f);
    }
    if (_sjekkBtn) _sjekkBtn->SetActive(withSjekk);
}

void DrawingMode::SetDockShown(bool on) {
    if (_dock) _dock->SetActive(on);
}

void DrawingMode::BuildPrompt(Kit& kit, GameObject& ui) {
    engine::ModalLayer* prompt = kit.Modal(ui, "Prompt");
    _prompt = prompt;
    GameObject& sheet = kit.Block(prompt->Object(), "Sheet", {0, 514, 390, 330}, Ground)->Object();
    kit.Block(sheet, "hair", Place::Across(0, 1), Line);
    kit.Text(sheet, "Plasser tegningen på bygget", {20, 22, 350, 26},
             {.Size = 19, .Bold = true, .Color = Ink});
    kit.Text(sheet, "Den skal lande der bygget faktisk står. Størrelsen endres aldri.", {20, 52, 350, 36},
             {.Size = 13, .Color = Dim});
    auto option = [&](const std::string& name, const Place& at, const std::string& title, float descY,
                      const std::string& description) {
        RectTransform* card = DrawingShapes::Framed(kit, sheet, name, at, Line, Panel, 1);
        kit.Text(card->Object(), title, {14, 12, 180, 22}, {.Size = 16, .Bold = true, .Color = Ink});
        kit.Text(card->Object(), description, {14, descY, 330, 40}, {.Size = 12, .Color = Dim});
        return &card->Object();
    };
    GameObject* scan = option("Scan", {16, 96, 358, 92}, "Skann omgivelsene", 40,
                              "Sikt på bunnsvillen og la appen finne plasseringen selv.");
    RectTransform* badge = kit.Block(*scan, "Badge", {200, 12, 78, 20}, Timber);
    kit.Text(badge->Object(), "ANBEFALT", Place::Fill(),
             {.Size = 9, .Bold = true, .Color = palette::OnTimber, .Align = TextAnchor::MiddleCenter});
    DrawingShapes::OnTap(*scan,
                         [this] { Toast("Skanning er ikke bygget ennå. Velg to punkter så lenge.", 6); });
    GameObject* points = option("Points", {16, 200, 358, 86}, "Sett 2 punkter", 38,
                                "Velg to hjørner selv. Virker overalt, men krever at du står i begge.");
    DrawingShapes::OnTap(*points, [this] {
        HidePrompt();
        StartPicking();
    });
}

void DrawingMode::BindErrors(engine::Event<>& changed, std::function<int()> avvikCount) {
    _avvikCount = std::move(avvikCount);
    _onErrors = changed.Subscribe([this] { ShowErrorCount(); });
    ShowErrorCount();
}

void DrawingMode::ShowErrorCount() {
    if (_avvikCount) _layers.ShowErrorCount(_avvikCount());
}

void DrawingMode::BindAr(engine::ArSession* session, engine::ArCameraManager* frames) {
    _ar.Bind(session, frames, [this] { return GetWorld().Time().Time; });
}

std::optional<std::string> DrawingMode::ArNotReady() const {
    return _ar.WhyNot(GetWorld().Time().Time, GetPlatform().Ar);
}

void DrawingMode::OnDestroy() {
    _back.Reset();
    _onReady.Reset();
    _onWho.Reset();
    _ar.Stop();
    _onErrors.Reset();
}

// --- The camera ---

void DrawingMode::Frame() {
    AppRoot* app = _app.Get();
    if (_camera.Frame(app ? app->ModelRoot() : nullptr, GetWorld())) ViewMoved();
}

void DrawingMode::ViewMoved() {
    _markers.Resize();
}

void DrawingMode::Update() {
    // The toast goes on its own time, whether the drawing is showing or not.
    if (_on && DrawCamera() && DrawCamera()->Enabled()) Gestures();
}

void DrawingMode::Gestures() {
    const engine::EventSystem* events = engine::EventSystem::Current(GetWorld());
    auto overUi = [events](glm::vec2 px) { return events && events->IsPointerOverUi(px); };
    const float screenH = static_cast<float>(GetPlatform().Screen.Height);
    const OrbitGesture::Outcome out = _camera.Feed(GetPlatform().Input, overUi, screenH);
    if (out.Moved) ViewMoved();
    if (out.TapAt && (_anchors.Picking() || _measure.Measuring())) TapAt(*out.TapAt);
}

void DrawingMode::TapAt(glm::vec2 screen) {
    engine::Camera* cam = DrawCamera();
    if (!cam) return;
    AppRoot* app = _app.Get();
    GameObject* model = app ? app->ModelRoot() : nullptr;
    const std::optional<CornerSnap> snap =
        _tap.Land(GetWorld().GetPhysics(), *cam, model, screen, FingertipPx());
    if (!snap) {
        Toast("Trykk på selve bygget.", 4);
        return;
    }
    if (_measure.Measuring()) {
        _measure.Add(snap->Point, snap->DistanceM);
        return;
    }
    if (!_anchors.Picking()) return;
    // The placement flow takes model points in the model's axes at metre scale: the model root's local
    // space is in file units.
    const glm::vec3 modelPoint =
        model ? model->GetTransform().InverseTransformPoint(snap->Point) * ElementBundle::FileUnitsToMetres
              : snap->Point;
    _anchors.Aim(*snap, modelPoint);
    // Zoom in on the corner so the person sees what they picked.
    _camera.ZoomOn(snap->Point);
    ViewMoved();
    GetPlatform().Log.Info("[punkt] trinn " + std::to_string(PickStage()) + ": snappet " +
                           core::InvariantNumber::Fixed(snap->DistanceM * 1000.0, 0) + " mm");
}

float DrawingMode::FingertipPx() const {
    const GameObject* ui = _ui.Get();
    const auto* rt = ui ? ui->GetComponent<RectTransform>() : nullptr;
    const engine::Canvas* canvas = rt ? rt->GetCanvas() : nullptr;
    return DrawingTap::FingertipUnits * (canvas ? canvas->ScaleFactor() : 1.0f);
}

// --- Measuring ---

void DrawingMode::StartMeasuring() {
    if (_anchors.Picking()) EndPicking(true);
    SetDockShown(false);
    _measure.Start();
}

void DrawingMode::ClearMeasure() {
    _measure.Clear();
}

void DrawingMode::StopMeasuring() {
    _measure.Stop();
    SetDockShown(true);
}

// --- Picking the two anchor points ---

void DrawingMode::ShowPrompt() {
    if (engine::ModalLayer* p = _prompt.Get()) p->Show();
}

void DrawingMode::HidePrompt() {
    if (engine::ModalLayer* p = _prompt.Get()) p->Close();
}

void DrawingMode::StartPicking() {
    SetDockShown(false);
    if (PlacementFlow* flow = _flow.Get()) flow->BeginPicking();
    _anchors.Start();
}

void DrawingMode::ConfirmPoint() {
    engine::Camera* arCam = _cam.Get();
    std::optional<glm::vec3> phoneAt;
    if (arCam) phoneAt = arCam->GetTransform().Position();
    switch (_anchors.Confirm(_flow.Get(), phoneAt, ArNotReady(), GetPlatform().Log)) {
        case Confirmed::NothingAimed:
            Toast("Trykk hjørnet på tegningen først.", 4);
            break;
        case Confirmed::FirstSet:
            // Back out to the whole building, to find the corner diagonally across.
            Frame();
            break;
        case Confirmed::Placed:
            EndPicking(false);
            Toast("AR lastes …", 3);
            Leave();
            break;
        case Confirmed::Unable:
        case Confirmed::Refused:
            break;
    }
}

void DrawingMode::EndPicking(bool cancel) {
    // Given up: the flow forgets a first point already set, so the next pick starts at the first again.
    if (cancel)
        if (PlacementFlow* flow = _flow.Get()) flow->BeginPicking();
    SetDockShown(true);
    _anchors.End();
}

// --- Layers ---

void DrawingMode::ShowLayers() {
    _layers.Show();
}

void DrawingMode::HideLayers() {
    _layers.Hide();
}

bool DrawingMode::KindShown(const std::string& kind) const {
    return _layers.KindShown(kind);
}

void DrawingMode::ToggleKind(const std::string& kind) {
    const bool on = _layers.Toggle(kind);
    AppRoot* app = _app.Get();
    const ElementBundle* bundle = app ? app->Bundle() : nullptr;
    GameObject* model = app ? app->ModelRoot() : nullptr;
    if (!bundle || !model) return;
    const int count = LayerSheet::ShowKind(*model, *bundle, kind, on);
    GetPlatform().Log.Info("[lag] " + kind + " " + (on ? "på" : "av") + " — " + std::to_string(count) +
                           " deler");
}

// --- Who sees what, the checklist, the toast ---

void DrawingMode::FitToWho() {
    AppRoot* app = _app.Get();
    if (engine::Text* title = _title.Get()) {
        title->Content.clear();
        if (app && app->CurrentProject())
            title->Content = app->CurrentProject()->NameNo.value_or("") + " · " + app->CurrentProject()->Id;
        else if (app && app->CurrentShowcase())
            title->Content = app->CurrentShowcase()->NavnNo;
    }
    const bool mayRecord = app && app->HasOpenProject() && app->May(core::Can::RecordObservation);
    SetDock(mayRecord);
    _layers.SetErrorRowVisible(mayRecord);
    if (_folkBtn) _folkBtn->SetActive(app && app->CurrentProject());
}

void DrawingMode::ShowSjekk() {
    if (!_features) return;
    if (_ui) _ui->SetActive(false);
    _features->OpenChecklist([this] { BackToDrawing(); });
}

void DrawingMode::BackToDrawing() {
    if (!_on || !_ui) return;
    _ui->SetActive(true);
    _ui->GetTransform().SetAsLastSibling();
}

void DrawingMode::Toast(const std::string& s, double seconds) {
    if (engine::Toast* t = _toast.Get()) t->Show(s, seconds);
}

std::string DrawingMode::PickText() const {
    return _anchors.Text();
}
std::string DrawingMode::MeasureText() const {
    return _measure.Text();
}
std::string DrawingMode::ToastText() const {
    const engine::Toast* t = _toast.Get();
    return t && t->Label ? t->Label->Content : "";
}
bool DrawingMode::ToastShowing() const {
    return _toast && _toast->IsShowing();
}
bool DrawingMode::LayersShowing() const {
    return _layers.Showing();
}
bool DrawingMode::PromptShowing() const {
    return _prompt && _prompt->IsShown();
}

// --- Coming and going ---

void DrawingMode::Enter() {
    PlacementFlow* flow = _flow.Get();
    _on = true;
    _camera.ForgetGesture();
    if (flow) flow->ClearPending();
    // A flow half-way through its corners starts over.
    if (_measure.Measuring()) StopMeasuring();
    if (_anchors.Picking())
        EndPicking(true);
    else if (flow && flow->Current() == PlacementFlow::Step::SecondCorner)
        flow->BeginPicking();
    // The AR camera keeps tracking but draws nothing; the drawing camera draws over it.
    _camera.Make(Object(), Ground);
    engine::Camera* arCam = _cam.Get();
    if (arCam) {
        if (!_arMask) _arMask = arCam->CullingMask;
        arCam->CullingMask = 0;
    }
    if (engine::Camera* cam = DrawCamera()) {
        cam->Depth = arCam ? arCam->Depth + 1 : 1;
        cam->SetEnabled(true);
    }
    ShowModelHere();
    // The picker aims with the AR camera; under the drawing it would aim at nothing the person sees.
    if (ElementPicker* picker = _picker.Get()) picker->SetEnabled(false);
    // The check screen's and the tabs' chrome belongs to AR; the drawing has its own.
    if (_check) {
        _check->HideLaunch();
        _check->SetTopBarVisible(false);
        _check->SetKontrollVisible(false);
    }
    if (_features) _features->SetChromeVisible(false);
    if (GameObject* ui = _ui.Get()) {
        ui->SetActive(true);
        ui->GetTransform().SetAsLastSibling();
    }
    FitToWho();
}

void DrawingMode::ShowModelHere() {
    // The model stands at the world origin, unturned, wherever placement had put it.
    AppRoot* app = _app.Get();
    if (app && app->ModelRoot()) {
        engine::Transform& model = app->ModelRoot()->GetTransform();
        model.SetParent(&app->GetTransform(), false);
        model.SetPositionAndRotation(glm::vec3(0), glm::quat(1, 0, 0, 0));
        app->ShowModel(true);
    }
    Frame();
}

void DrawingMode::Leave() {
    _on = false;
    _camera.ForgetGesture();
    SetDockShown(true);
    _anchors.Interrupt();
    _measure.Interrupt();
    HidePrompt();
    if (_ui) _ui->SetActive(false);
    if (engine::Camera* cam = DrawCamera()) cam->SetEnabled(false);
    if (engine::Camera* arCam = _cam.Get()) {
        if (_arMask) arCam->CullingMask = *_arMask;
        arCam->SetEnabled(true);
    }
    if (ElementPicker* picker = _picker.Get()) picker->SetEnabled(true);
    PlacementFlow* flow = _flow.Get();
    if (flow && flow->Current() != PlacementFlow::Step::Placed) flow->Restart();
    if (_check) {
        _check->SetTopBarVisible(true);
        _check->SetKontrollVisible(true);
    }
    if (_features) _features->SetChromeVisible(true);
    if (_check && flow) _check->OnStep(flow->Current());
}

void DrawingMode::BackToProjects() {
    if (_measure.Measuring()) StopMeasuring();
    if (_anchors.Picking()) EndPicking(true);
    HideLayers();
    if (PlacementFlow* flow = _flow.Get()) flow->ClearPending();
    LeaveHouse();
    _on = false;
    _camera.ForgetGesture();
    if (_ui) _ui->SetActive(false);
    HidePrompt();
    if (HomeUi* home = _home.Get()) home->Show();
}

void DrawingMode::LeaveHouse() {
    // After a refusal nothing is open any more: leaving again would only announce the same principal twice.
    AppRoot* app = _app.Get();
    if (app && (app->CurrentProject() || app->CurrentShowcase())) app->LeaveHouse();
}

void DrawingMode::Evicted(const std::string& why) {
    if (_on) {
        BackToProjects();
    } else {
        LeaveHouse();
        if (HomeUi* home = _home.Get()) home->Show();
    }
    if (HomeUi* home = _home.Get()) home->Say(why);
}

bool DrawingMode::TryBack() {
    if (!_on) return false;
    if (PromptShowing())
        HidePrompt();
    else if (LayersShowing())
        HideLayers();
    else if (_measure.Measuring())
        StopMeasuring();
    else if (!_anchors.Picking())
        BackToProjects();
    else
        EndPicking(true);
    return true;
}

}  // namespace tommerly::app
