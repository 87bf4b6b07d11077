#include "app/screens/drawing/drawing_mode.h"

#include <glm/gtc/quaternion.hpp>

#include "app/model/element_bundle.h"
#include "app/model/element_picker.h"
#include "app/screens/drawing/ar_readiness.h"
#include "app/screens/kit/kit.h"
#include "app/work/identity.h"
#include "app/work/model_loader.h"
#include "core/common/invariant_number.h"
#include "core/org/can.h"
#include "engine/ar/ar_camera_background.h"
#include "engine/ar/ar_device.h"
#include "engine/platform/platform.h"
#include "engine/render/camera.h"
#include "engine/scene/game_object.h"
#include "engine/scene/world.h"
#include "engine/ui/canvas.h"
#include "engine/ui/event_system.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "engine/ui/toast.h"

namespace tommerly::app {

using engine::GameObject;
using engine::RectTransform;
using engine::TextAnchor;
using Confirmed = AnchorPicker::Confirmed;

DrawingMode::DrawingMode(Deps deps)
    : _identity(deps.SignedIn),
      _loader(deps.Loader),
      _cam(deps.Cam),
      _background(deps.Background),
      _flow(deps.Flow),
      _check(std::move(deps.Check)),
      _features(std::move(deps.Features)),
      _home(deps.Home),
      _picker(deps.Picker),
      _draftFor(std::move(deps.DraftFor)) {}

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
    _top.Build(
        kit, ui, [this] { BackToProjects(); },
        [this] {
            if (_identity && _identity->CurrentProject() && MembersRequested.HasSubscribers())
                MembersRequested.Raise(_identity->CurrentProject());
        },
        [this] {
            if (_identity && _identity->CurrentProject()) ModelRequested.Raise(_identity->CurrentProject());
        });
    _dock.Build(kit, ui,
                {.Layers = [this] { ShowLayers(); },
                 .Measure = [this] { StartMeasuring(); },
                 .Sjekk = [this] { ShowSjekk(); },
                 .OpenInAr = [this] { OpenInAr(); }});
    _anchors.Build(
        kit, ui, [this] { StopPicking(); }, [this] { ConfirmPoint(); });
    _measure.Build(kit, ui, [this] { StopMeasuring(); });
    _layers.Build(
        kit, ui, [this](const std::string& kind) { ToggleKind(kind); },
        [this] { Toast("Ingen feil registrert ennå. Skannet som finner dem er ikke bygget.", 6); });
    ShowErrorCount();
    _prompt.Build(
        kit, ui,
        [this] {
            // The scan hands over to AR and whoever listens starts it; with nobody listening the entry only
            // says that scanning is not there.
            if (!ScanRequested.HasSubscribers()) {
                Toast("Skanning er ikke bygget ennå. Velg to punkter så lenge.", 6);
                return;
            }
            HidePrompt();
            AskForAr();
            Leave();
            ScanRequested.Raise();
        },
        [this] {
            HidePrompt();
            AskForAr();
            StartPicking();
        });

    // The toast hangs beside the drawing, not in it: "AR lastes …" must still show once the drawing has
    // handed over to the check screen.
    _toast = kit.Toast(canvas, Place::Across(64, 56, 16, 16), palette::DrawingToastFill,
                       {.Size = 14, .Color = Ink, .Align = TextAnchor::MiddleCenter});
    _toast->Object().SetName("DrawingToast");

    ui.SetActive(false);

    // A project opened before its model had loaded shows the model once it has.
    if (ModelLoader* loader = _loader.Get())
        _onReady = loader->Ready.Subscribe([this] {
            if (_on) ShowModelHere();
        });
    // A persona switch that keeps the project open changes who sees what (one that loses it goes home
    // through `Evicted`).
    if (_identity)
        _onWho = _identity->WhoChanged.Subscribe([this](const core::PrincipalPtr&) {
            if (_on) FitToWho();
        });
}

// The count function is stored and asked again at each change, so whatever it captures has to stay
// valid for as long as the count can be refreshed.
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
    ModelLoader* loader = _loader.Get();
    if (_camera.Frame(loader ? loader->ModelRoot() : nullptr, GetWorld())) ViewMoved();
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
    ModelLoader* loader = _loader.Get();
    GameObject* model = loader ? loader->ModelRoot() : nullptr;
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
    _dock.SetShown(false);
    _measure.Start();
}

void DrawingMode::ClearMeasure() {
    _measure.Clear();
}

void DrawingMode::StopMeasuring() {
    _measure.Stop();
    _dock.SetShown(true);
}

// --- Picking the two anchor points ---

void DrawingMode::OpenInAr() {
    // A browser without AR says so at once; the drawing stays as it was.
    const engine::ArDevice* ar = GetPlatform().Ar;
    if (ar && ar->InBrowser() && ar->State() == engine::ArSessionState::Unsupported) {
        Toast(ArReadiness::BrowserWithoutAr(), 8);
        GetPlatform().Log.Info("[ar] refused: " + std::string(ArReadiness::BrowserWithoutAr()));
        return;
    }
    AskForAr();
    ShowPrompt();
}

void DrawingMode::AskForAr() {
    // The person's tap: a browser starts its AR camera only from one.
    if (engine::ArDevice* ar = GetPlatform().Ar) ar->RequestFromGesture();
}

void DrawingMode::ShowPrompt() {
    _prompt.Show();
}

void DrawingMode::HidePrompt() {
    _prompt.Hide();
}

void DrawingMode::StartPicking() {
    _dock.SetShown(false);
    if (PlacementFlow* flow = _flow.Get()) flow->BeginPicking();
    _anchors.Start();
}

void DrawingMode::ConfirmPoint() {
    AskForAr();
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
        case Confirmed::FirstAgain:
            // The whole building again, to find the first corner.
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
    _dock.SetShown(true);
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
    ModelLoader* loader = _loader.Get();
    const ElementBundle* bundle = loader ? loader->Bundle() : nullptr;
    GameObject* model = loader ? loader->ModelRoot() : nullptr;
    if (!bundle || !model) return;
    const int count = LayerSheet::ShowKind(*model, *bundle, kind, on);
    GetPlatform().Log.Info("[lag] " + kind + " " + (on ? "på" : "av") + " — " + std::to_string(count) +
                           " deler");
}

// --- Who sees what, the checklist, the toast ---

void DrawingMode::FitToWho() {
    const Identity* app = _identity;
    std::string title;
    if (app && app->CurrentProject())
        title = app->CurrentProject()->NameNo.value_or("") + " · " + app->CurrentProject()->Id;
    else if (app && app->CurrentShowcase())
        title = app->CurrentShowcase()->NavnNo;
    _top.SetTitle(title);
    const bool mayRecord = app && app->HasOpenProject() && app->May(core::Can::RecordObservation);
    _dock.SetSjekk(mayRecord);
    _layers.SetErrorRowVisible(mayRecord);
    _top.SetPeopleVisible(app && app->CurrentProject());
    RefreshModelChip();
}

void DrawingMode::RefreshModelChip() {
    const Identity* app = _identity;
    _top.SetModelVisible(app && app->CurrentProject() && _draftFor && _draftFor(*app->CurrentProject()));
}

void DrawingMode::ShowSjekk() {
    // Tested before the UI is hidden; without the features there would be no checklist to bring
    // the drawing back from.
    if (!_features) return;
    if (_ui) _ui->SetActive(false);
    _features->OpenChecklist([this] { BackToDrawing(); });
}

void DrawingMode::BackToDrawing() {
    // The drawing may have been left while the checklist was open, and its UI must not come up
    // over another screen then.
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
    return _prompt.Showing();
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
    ModelLoader* loader = _loader.Get();
    if (loader && loader->ModelRoot()) {
        engine::Transform& model = loader->ModelRoot()->GetTransform();
        model.SetParent(&loader->GetTransform(), false);
        model.SetPositionAndRotation(glm::vec3(0), glm::quat(1, 0, 0, 0));
        loader->ShowModel(true);
    }
    Frame();
}

void DrawingMode::Leave() {
    _on = false;
    _camera.ForgetGesture();
    _dock.SetShown(true);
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
    if (_home) _home->Show();
}

void DrawingMode::LeaveHouse() {
    // After a refusal nothing is open any more: leaving again would only announce the same principal twice.
    if (_identity && (_identity->CurrentProject() || _identity->CurrentShowcase())) _identity->LeaveHouse();
}

void DrawingMode::Evicted(const std::string& why) {
    if (_on) {
        BackToProjects();
    } else {
        LeaveHouse();
        if (_home) _home->Show();
    }
    if (_home) _home->Say(why);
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
