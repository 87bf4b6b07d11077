#include "app/screens/drawing/drawing_mode.h"

#include <algorithm>
#include <cmath>
#include <glm/gtc/quaternion.hpp>

#include "app/model/element_bundle.h"
#include "app/model/element_picker.h"
#include "app/model/marker_paint.h"
#include "app/placement/device_number.h"
#include "app/screens/drawing/ar_readiness.h"
#include "app/screens/drawing/corner_snap.h"
#include "app/screens/drawing/layer_kinds.h"
#include "app/screens/drawing/measure_readout.h"
#include "app/screens/home/home_ui.h"
#include "app/screens/kit/kit.h"
#include "app/shell/app_root.h"
#include "app/work/model_loader.h"
#include "core/common/invariant_number.h"
#include "core/common/unicode.h"
#include "core/org/can.h"
#include "engine/ar/ar_camera_background.h"
#include "engine/ar/ar_camera_frame.h"
#include "engine/ar/ar_camera_manager.h"
#include "engine/ar/ar_device.h"
#include "engine/ar/ar_session.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/physics.h"
#include "engine/platform/platform.h"
#include "engine/render/camera.h"
#include "engine/render/mesh.h"
#include "engine/render/mesh_filter.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/primitives.h"
#include "engine/scene/game_object.h"
#include "engine/scene/world.h"
#include "engine/ui/button.h"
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

namespace {

constexpr glm::vec4 Invisible{0, 0, 0, 0.001f};  // draws nothing, takes touches
constexpr const char* MeasureHintNo = "Trykk to hjørner for å måle mellom dem.";

std::string VectorText(glm::vec3 v) {
    using core::InvariantNumber;
    return "(" + InvariantNumber::Fixed(v.x, 2) + ", " + InvariantNumber::Fixed(v.y, 2) + ", " +
           InvariantNumber::Fixed(v.z, 2) + ")";
}

std::string Millimetres(float metres) {
    return core::InvariantNumber::Fixed(metres * 1000.0, 0);
}

// A rectangle spanning the fractions `from`..`to` of its parent's width, `inset` in from each side, `h` high
// with its top `y` below the parent's top.
RectTransform* Span(Kit& kit, GameObject& parent, std::string name, float from, float to, float inset,
                    float y, float h, glm::vec4 fill) {
    RectTransform* rt = kit.Block(parent, std::move(name), {0, 0, 0, 0}, fill);
    rt->AnchorMin = {from, 1};
    rt->AnchorMax = {to, 1};
    rt->Pivot = {0.5f, 1};
    rt->SetOffsets({inset, -y - h}, {-inset, -y});
    return rt;
}

// A rectangle with an inner "bg" inset by `inset`: a frame round a fill.
RectTransform* Framed(Kit& kit, GameObject& parent, std::string name, const Place& at, glm::vec4 frame,
                      glm::vec4 fill, float inset) {
    RectTransform* outer = kit.Block(parent, std::move(name), at, frame);
    kit.Block(outer->Object(), "bg", Place::Fill(inset, inset, inset, inset), fill);
    return outer;
}

void OnTap(GameObject& o, std::function<void()> f) {
    o.AddComponent<engine::Button>()->OnClick.Add(std::move(f));
}

}  // namespace

DrawingMode::DrawingMode(Deps deps)
    : _app(deps.App),
      _cam(deps.Cam),
      _background(deps.Background),
      _flow(deps.Flow),
      _check(std::move(deps.Check)),
      _features(std::move(deps.Features)),
      _home(deps.Home),
      _picker(deps.Picker) {
    for (const LayerKind& k : LayerKinds::All)
        _kindOn[std::string(k.Key)] = true;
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

    // The pick card: the instruction and its two buttons.
    GameObject& pick = BuildCard(kit, ui, "PickCard");
    _pickCard = &pick;
    _pickText = kit.Text(pick, "", Place::Across(16, 76, 16, 16),
                         {.Size = 14, .Color = Ink, .Align = TextAnchor::UpperCenter, .Rich = true});
    RectTransform* cancel = Span(kit, pick, "Avbryt", 0.04f, 0.46f, 0, 98, 46, Line);
    kit.Block(cancel->Object(), "bg", Place::Fill(1, 1, 1, 1), Panel);
    kit.Text(cancel->Object(), "Avbryt", Place::Fill(),
             {.Size = 14, .Bold = true, .Color = Dim, .Align = TextAnchor::MiddleCenter});
    OnTap(cancel->Object(), [this] { StopPicking(); });
    RectTransform* set = Span(kit, pick, "Sett", 0.5f, 0.96f, 0, 98, 46, Timber);
    kit.Text(set->Object(), "Sett ankerpunkt", Place::Fill(),
             {.Size = 14, .Bold = true, .Color = OnTimber, .Align = TextAnchor::MiddleCenter});
    OnTap(set->Object(), [this] { ConfirmPoint(); });

    // The measure card: the read-out and its two buttons.
    GameObject& measure = BuildCard(kit, ui, "MeasureCard");
    _measureCard = &measure;
    _measureText =
        kit.Text(measure, "", Place::Across(16, 76, 16, 16),
                 {.Size = 15, .Font = FontRole::Mono, .Color = Ink, .Align = TextAnchor::UpperCenter});
    RectTransform* clear = Span(kit, measure, "Tøm", 0.04f, 0.46f, 0, 98, 46, Line);
    kit.Block(clear->Object(), "bg", Place::Fill(1, 1, 1, 1), Panel);
    kit.Text(clear->Object(), "Tøm", Place::Fill(),
             {.Size = 14, .Bold = true, .Color = Dim, .Align = TextAnchor::MiddleCenter});
    OnTap(clear->Object(), [this] { ClearMeasure(); });
    RectTransform* done = Span(kit, measure, "Ferdig", 0.5f, 0.96f, 0, 98, 46, Timber);
    kit.Text(done->Object(), "Ferdig", Place::Fill(),
             {.Size = 14, .Bold = true, .Color = OnTimber, .Align = TextAnchor::MiddleCenter});
    OnTap(done->Object(), [this] { StopMeasuring(); });

    BuildLayers(kit, ui);
    BuildPrompt(kit, ui);

    // The toast hangs beside the drawing, not in it: "AR lastes …" must still show once the drawing has
    // handed over to the check screen.
    _toast = kit.Toast(canvas, Place::Across(64, 56, 16, 16), ToastFill,
                       {.Size = 14, .Color = Ink, .Align = TextAnchor::MiddleCenter});
    _toast->Object().SetName("DrawingToast");

    ui.SetActive(false);

    if (AppRoot* app = _app.Get()) {
        // A project opened before its model had loaded shows the model once it has.
        _onReady = app->Loader().Ready.Subscribe([this] {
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
        RectTransform* c = Framed(kit, top, "Chip " + label, at, Line, Panel, 1);
        const float size = core::Unicode::ToUtf16(label).size() < 3 ? 17.0f : 13.0f;
        kit.Text(c->Object(), label, Place::Fill(),
                 {.Size = size, .Bold = true, .Color = Ink, .Align = TextAnchor::MiddleCenter});
        OnTap(c->Object(), std::move(onTap));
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
        RectTransform* b = Span(kit, dock, label, 0, 0.19f, 4, 16, 56, Invisible);
        kit.Text(b->Object(), label, Place::Fill(),
                 {.Size = 12, .Bold = true, .Color = Dim, .Align = TextAnchor::MiddleCenter});
        OnTap(b->Object(), std::move(onTap));
        return &b->Object();
    };
    _lagBtn = button("Lag", [this] { ShowLayers(); });
    _malBtn = button("Mål", [this] { StartMeasuring(); });
    _sjekkBtn = button("Sjekk", [this] { ShowSjekk(); });
    RectTransform* ar = Span(kit, dock, "Ar", 0.6f, 0.98f, 4, 16, 56, Timber);
    kit.Text(ar->Object(), "Åpne i AR", Place::Fill(),
             {.Size = 14, .Bold = true, .Color = OnTimber, .Align = TextAnchor::MiddleCenter});
    OnTap(ar->Object(), [this] { ShowPrompt(); });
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

GameObject& DrawingMode::BuildCard(Kit& kit, GameObject& ui, const std::string& name) {
    // Across the bottom, 12 in from each side, from 12 to 168 above the bottom edge: a Timber frame 1.5 wide
    // round a Ground fill.
    RectTransform* card = Framed(kit, ui, name, Place::AcrossBottom(12, 156, 12, 12), Timber, Ground, 1.5f);
    card->Object().SetActive(false);
    return card->Object();
}

void DrawingMode::BuildLayers(Kit& kit, GameObject& ui) {
    // A tap on the veil, or on the sheet beside its rows, closes it.
    engine::ModalLayer* layers = kit.Modal(ui, "Layers");
    _layers = layers;
    GameObject& veil = layers->Object();
    GameObject& sheet = kit.Block(veil, "Sheet", Place::AcrossBottom(0, 400), Ground)->Object();
    kit.Block(sheet, "hair", Place::Across(0, 1), Line);
    kit.Text(sheet, "Lag", {20, 20, 200, 26}, {.Size = 19, .Bold = true, .Color = Ink});

    RectTransform* errors = Framed(kit, sheet, "Errors", {16, 58, 358, 62}, Line, Panel, 1);
    _errRow = &errors->Object();
    kit.Text(errors->Object(), "Vis feil", {14, 10, 140, 22}, {.Size = 16, .Bold = true, .Color = Ink});
    _errCount = kit.Text(errors->Object(), "(0)", {160, 10, 180, 22},
                         {.Size = 16, .Bold = true, .Color = Timber, .Align = TextAnchor::UpperRight});
    ShowErrorCount();
    kit.Text(errors->Object(), "Registrerte avvik og målt avvik mot skann. Feilsoner males røde.",
             {14, 34, 330, 24}, {.Size = 11, .Color = Dim});
    OnTap(errors->Object(),
          [this] { Toast("Ingen feil registrert ennå. Skannet som finner dem er ikke bygget.", 6); });

    float y = 134;
    for (const LayerKind& k : LayerKinds::All) {
        const std::string key(k.Key);
        RectTransform* row = kit.Block(sheet, "Kind" + key, {16, y, 358, 46}, Invisible);
        kit.Block(row->Object(), "hair", {0, 45, 358, 1}, Line);
        kit.Text(row->Object(), k.Label, {14, 0, 200, 46},
                 {.Size = 15, .Color = Ink, .Align = TextAnchor::MiddleLeft, .Wrap = false});
        _kindTick[key] =
            kit.Text(row->Object(), "på", {150, 0, 190, 46},
                     {.Size = 13, .Bold = true, .Color = Timber, .Align = TextAnchor::MiddleRight});
        OnTap(row->Object(), [this, key] { ToggleKind(key); });
        y += 46;
    }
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
        RectTransform* card = Framed(kit, sheet, name, at, Line, Panel, 1);
        kit.Text(card->Object(), title, {14, 12, 180, 22}, {.Size = 16, .Bold = true, .Color = Ink});
        kit.Text(card->Object(), description, {14, descY, 330, 40}, {.Size = 12, .Color = Dim});
        return &card->Object();
    };
    GameObject* scan = option("Scan", {16, 96, 358, 92}, "Skann omgivelsene", 40,
                              "Sikt på bunnsvillen og la appen finne plasseringen selv.");
    RectTransform* badge = kit.Block(*scan, "Badge", {200, 12, 78, 20}, Timber);
    kit.Text(badge->Object(), "ANBEFALT", Place::Fill(),
             {.Size = 9, .Bold = true, .Color = OnTimber, .Align = TextAnchor::MiddleCenter});
    OnTap(*scan, [this] {
        if (!ScanRequested.HasSubscribers()) {
            Toast("Skanning er ikke bygget ennå. Velg to punkter så lenge.", 6);
            return;
        }
        HidePrompt();
        Leave();
        ScanRequested.Raise();
    });
    GameObject* points = option("Points", {16, 200, 358, 86}, "Sett 2 punkter", 38,
                                "Velg to hjørner selv. Virker overalt, men krever at du står i begge.");
    OnTap(*points, [this] {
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
    if (_errCount && _avvikCount) _errCount->Content = "(" + std::to_string(_avvikCount()) + ")";
}

void DrawingMode::BindAr(engine::ArSession* session, engine::ArCameraManager* frames) {
    _session = session;
    _cameraFrames = frames;
    _onFrame.Reset();
    if (frames)
        _onFrame = frames->FrameReceived.Subscribe([this](const engine::ArCameraFrame& f) { OnFrame(f); });
}

void DrawingMode::OnFrame(const engine::ArCameraFrame& frame) {
    if (frame.TimestampNs == _lastFrameNs) return;
    _lastFrameNs = frame.TimestampNs;
    _lastFrameAt = GetWorld().Time().Time;
}

void DrawingMode::OnDestroy() {
    _back.Reset();
    _onReady.Reset();
    _onWho.Reset();
    _onFrame.Reset();
    _onErrors.Reset();
}

// --- The camera ---

void DrawingMode::MakeDrawCamera() {
    if (_drawCam) return;
    GameObject* o = Object().CreateChild("DrawingCamera");
    auto* cam = o->AddComponent<engine::Camera>();
    cam->ClearFlags = engine::CameraClear::SolidColor;
    cam->BackgroundColor = Ground;
    cam->NearClipPlane = 0.05f;
    cam->FarClipPlane = FarPlaneM;
    cam->FieldOfView = FieldOfViewDeg;
    cam->SetEnabled(false);
    _drawCam = cam;
}

void DrawingMode::Frame() {
    AppRoot* app = _app.Get();
    engine::Bounds box;
    bool any = false;
    if (app && app->ModelRoot()) {
        any = engine::OrbitView::BoundsOf(*app->ModelRoot(), box);
    } else {
        for (const auto& r : GetWorld().Roots())
            if (engine::Bounds b; engine::OrbitView::BoundsOf(*r, b)) {
                if (any)
                    box.Encapsulate(b);
                else
                    box = b;
                any = true;
            }
    }
    if (!any) return;
    // At 0.85 of the diagonal a phone held upright shows the middle third of the house; far enough back
    // that the whole of it fits the narrower field of view too, so the drawing opens on all of the building.
    engine::Camera* cam = _drawCam.Get();
    _view.FrameToFit(box, FieldOfViewDeg, cam ? cam->Aspect() : 1.0f);
    // A model longer than a house (a row of them) is framed from farther than the far plane reaches.
    if (cam) cam->FarClipPlane = std::max(FarPlaneM, _view.Distance + 1.1f * glm::length(box.Extents));
    Apply();
}

void DrawingMode::Apply() {
    if (engine::Camera* cam = _drawCam.Get()) _view.Apply(cam->GetTransform());
    // The markers keep a steady size on the screen as the view zooms.
    const float d = std::clamp(0.012f * _view.Distance, 0.015f, 0.18f);
    for (const auto* slot : {&_aimDot, &_dotA, &_mDotA, &_mDotB})
        if (GameObject* g = slot->Get()) g->GetTransform().SetLocalScale(glm::vec3(d));
}

// --- Each frame ---

void DrawingMode::Update() {
    // The toast goes on its own time, whether the drawing is showing or not.
    if (_on && _drawCam && _drawCam->Enabled()) Gestures();
}

void DrawingMode::Gestures() {
    engine::Input& input = GetPlatform().Input;
    const engine::EventSystem* events = engine::EventSystem::Current(GetWorld());
    auto overUi = [events](glm::vec2 px) { return events && events->IsPointerOverUi(px); };
    const float screenH = static_cast<float>(GetPlatform().Screen.Height);
    const OrbitGesture::Outcome out = _gesture.Feed(input.Touches(), overUi, _view, FieldOfViewDeg, screenH);
    bool moved = out.Moved;
    if (input.ScrollSteps() != 0 && !overUi(input.ScrollPosition()))
        moved |= _gesture.Wheel(input.ScrollSteps(), _view);
    if (moved) Apply();
    if (out.TapAt && (_pickStage > 0 || _measuring)) TapAt(*out.TapAt);
}

const engine::RaycastHit* DrawingMode::ShownHit(const engine::Ray& ray, float maxDistance) {
    const int n = GetWorld().GetPhysics().Raycast(ray, maxDistance, 0xFFFFFFFFu, _hits);
    // The nearest part that shows: a kind turned off in the layers sheet is not there to be tapped.
    for (int i = 0; i < n; ++i) {
        const engine::RaycastHit& h = _hits[static_cast<size_t>(i)];
        engine::Transform* t = h.GetTransform();
        if (!t) continue;
        const auto* r = t->Object().GetComponent<engine::MeshRenderer>();
        if (!r || r->Enabled()) return &h;
    }
    return nullptr;
}

CornerSnap DrawingMode::Snap(const engine::RaycastHit& hit, glm::vec2 screen) {
    engine::Camera* cam = _drawCam.Get();
    AppRoot* app = _app.Get();
    GameObject* model = app ? app->ModelRoot() : nullptr;
    if (cam && model) {
        std::vector<engine::MeshRenderer*> renderers;
        model->GetComponentsInChildren<engine::MeshRenderer>(renderers);
        std::vector<CornerSnap::Part> parts;
        engine::Bounds all;
        for (size_t i = 0; i < renderers.size(); ++i) {
            const engine::MeshRenderer* r = renderers[i];
            const auto* filter = r->Object().GetComponent<engine::MeshFilter>();
            if (!r->Enabled() || !filter || !filter->Mesh || !filter->Mesh->IsReadable) continue;
            parts.push_back(
                {filter->Mesh->Vertices, filter->Mesh->LocalBounds, r->GetTransform().LocalToWorld()});
            if (parts.size() == 1)
                all = r->WorldBounds();
            else
                all.Encapsulate(r->WorldBounds());
        }
        const glm::vec3 eye = cam->GetTransform().Position();
        const auto toScreen = [cam](glm::vec3 w) { return glm::vec2(cam->WorldToScreenPoint(w)); };
        // A corner is seen when nothing stands between it and the camera; the boxes that meet at it are hit
        // just short of it.
        const auto sees = [this, eye](glm::vec3 w) {
            const float d = glm::length(w - eye);
            const engine::RaycastHit* h = ShownHit({eye, (w - eye) / d}, d);
            return !h || h->Distance >= d - SeenWithinM;
        };
        if (auto corner =
                CornerSnap::Outermost(parts, hit.Point, all.Center, toScreen, sees, screen, FingertipPx()))
            return *corner;
    }
    return CornerSnap::NearestOnHit(*hit.GetTransform(), hit.Point);
}

void DrawingMode::TapAt(glm::vec2 screen) {
    engine::Camera* cam = _drawCam.Get();
    if (!cam) return;
    const engine::RaycastHit* found = ShownHit(cam->ScreenPointToRay(screen), TapRangeM);
    if (!found) {
        Toast("Trykk på selve bygget.", 4);
        return;
    }
    const engine::RaycastHit hit = *found;  // the hit buffer is used again while snapping
    const CornerSnap snap = Snap(hit, screen);
    if (_measuring) {
        AddMeasurePoint(snap.Point, snap.DistanceM);
        return;
    }
    if (_pickStage == 0) return;
    AppRoot* app = _app.Get();
    _aimed = snap.Point;
    // The placement flow takes model points in the model's axes at metre scale: the model root's local
    // space is in file units.
    _aimedLocal = app && app->ModelRoot()
                      ? app->ModelRoot()->GetTransform().InverseTransformPoint(snap.Point) *
                            ElementBundle::FileUnitsToMetres
                      : snap.Point;
    ShowMarker(_aimDot, AimColour, snap.Point);
    // Zoom in on the corner so the person sees what they picked.
    _view.Pivot = snap.Point;
    _view.Distance = std::max(0.35f * _view.Distance, OrbitGesture::MinDistanceM);
    Apply();
    if (_pickText)
        _pickText->Content = "Snappet til et hjørne, " + DeviceFixed(snap.DistanceM * 1000, 0) +
                             " mm fra trykket ditt. Hold <b>øvre venstre hjørne av telefonen</b> i dette "
                             "punktet, og trykk Sett ankerpunkt.";
    GetPlatform().Log.Info("[punkt] trinn " + std::to_string(_pickStage) + ": snappet " +
                           Millimetres(snap.DistanceM) + " mm");
}

float DrawingMode::FingertipPx() const {
    const GameObject* ui = _ui.Get();
    const auto* rt = ui ? ui->GetComponent<RectTransform>() : nullptr;
    const engine::Canvas* canvas = rt ? rt->GetCanvas() : nullptr;
    return FingertipUnits * (canvas ? canvas->ScaleFactor() : 1.0f);
}

// --- Markers ---

GameObject* DrawingMode::Marker(engine::WeakRef<GameObject>& slot, bool sphere, glm::vec4 colour) {
    if (GameObject* g = slot.Get()) return g;
    GameObject* g = sphere ? engine::Primitives::CreateSphere(Object(), "PickDot")
                           : engine::Primitives::CreateBox(Object(), "MeasureLine");
    // Markers never catch a tap.
    if (auto* c = g->GetComponent<engine::BoxCollider>()) c->SetEnabled(false);
    MarkerPaint::Paint(g, colour);
    slot = g;
    return g;
}

void DrawingMode::ShowMarker(engine::WeakRef<GameObject>& slot, glm::vec4 colour, glm::vec3 at) {
    GameObject* g = Marker(slot, true, colour);
    g->GetTransform().SetPosition(at);
    g->SetActive(true);
    Apply();
}

void DrawingMode::HideMarker(const engine::WeakRef<GameObject>& slot) {
    if (GameObject* g = slot.Get()) g->SetActive(false);
}

// --- Measuring ---

void DrawingMode::StartMeasuring() {
    if (_pickStage > 0) EndPicking(true);
    _measuring = true;
    if (_dock) _dock->SetActive(false);
    ClearMeasure();
    if (_measureCard) {
        _measureCard->SetActive(true);
        _measureCard->GetTransform().SetAsLastSibling();
    }
}

void DrawingMode::AddMeasurePoint(glm::vec3 p, float snapM) {
    // A third tap starts a new measurement from that point.
    if (_measurePts.size() >= 2) ClearMeasure();
    _measurePts.push_back(p);
    if (_measurePts.size() == 1) {
        ShowMarker(_mDotA, AimColour, p);
        if (_measureText)
            _measureText->Content = "Første hjørne, snappet " + DeviceFixed(snapM * 1000, 0) +
                                    " mm fra trykket. Trykk det andre.";
        return;
    }
    ShowMarker(_mDotB, AimColour, p);
    DrawMeasureLine(_measurePts[0], _measurePts[1]);
    if (_measureText) _measureText->Content = MeasureReadout::Text(_measurePts[0], _measurePts[1]);
}

void DrawingMode::DrawMeasureLine(glm::vec3 a, glm::vec3 b) {
    GameObject* line = Marker(_mLine, false, AimColour);
    const glm::vec3 d = b - a;
    const float length = glm::length(d);
    engine::Transform& t = line->GetTransform();
    glm::quat turn(1, 0, 0, 0);
    if (length >= 0.00001f) {
        // The box's length (its z) runs from a to b, with world up as the up hint.
        const glm::vec3 f = d / length;
        glm::vec3 up(0, 1, 0);
        if (std::abs(glm::dot(f, up)) > 0.9999f) up = glm::vec3(0, 0, 1);
        const glm::vec3 right = glm::normalize(glm::cross(up, f));
        turn = glm::quat_cast(glm::mat3(right, glm::cross(f, right), f));
    }
    t.SetPositionAndRotation((a + b) * 0.5f, turn);
    t.SetLocalScale({0.03f, 0.03f, std::max(length, 0.001f)});
    line->SetActive(true);
}

void DrawingMode::ClearMeasure() {
    _measurePts.clear();
    HideMarker(_mDotA);
    HideMarker(_mDotB);
    HideMarker(_mLine);
    if (_measureText) _measureText->Content = MeasureHintNo;
}

void DrawingMode::StopMeasuring() {
    _measuring = false;
    ClearMeasure();
    if (_measureCard) _measureCard->SetActive(false);
    if (_dock) _dock->SetActive(true);
}

// --- Picking the two anchor points ---

void DrawingMode::ShowPrompt() {
    if (engine::ModalLayer* p = _prompt.Get()) p->Show();
}

void DrawingMode::HidePrompt() {
    if (engine::ModalLayer* p = _prompt.Get()) p->Close();
}

void DrawingMode::StartPicking() {
    if (_dock) _dock->SetActive(false);
    if (PlacementFlow* flow = _flow.Get()) flow->BeginPicking();
    _pickStage = 1;
    _aimed.reset();
    _aimedLocal.reset();
    HideMarker(_dotA);
    HideMarker(_aimDot);
    if (_pickCard) {
        _pickCard->SetActive(true);
        _pickCard->GetTransform().SetAsLastSibling();
    }
    SayPick();
}

void DrawingMode::SayPick() {
    if (!_pickText) return;
    _pickText->Content =
        _pickStage == 2 ? "Velg andre ankerpunkt. Gå til hjørnet diagonalt overfor og trykk det på tegningen."
                        : "Velg første ankerpunkt. Trykk hjørnet på tegningen.";
}

bool DrawingMode::ArTracks(std::string& whyNot) const {
    engine::ArSessionState state = engine::ArSessionState::Unsupported;
    engine::NotTrackingReason reason = engine::NotTrackingReason::Unsupported;
    if (const engine::ArSession* s = _session.Get()) {
        state = s->State();
        reason = s->Reason();
    } else if (const engine::ArDevice* d = GetPlatform().Ar) {
        state = d->State();
        reason = d->Reason();
    }
    std::optional<double> since;
    if (_lastFrameAt >= 0) since = GetWorld().Time().Time - _lastFrameAt;
    const auto why = ArReadiness::WhyNot(state, reason, _cameraFrames.Get() != nullptr, since);
    whyNot = why.value_or("");
    return !why;
}

void DrawingMode::ConfirmPoint() {
    // 1
    if (!_aimed) {
        Toast("Trykk hjørnet på tegningen først.", 4);
        return;
    }
    // 2
    PlacementFlow* flow = _flow.Get();
    engine::Camera* arCam = _cam.Get();
    if (!flow || !arCam) return;
    // 3
    std::string why;
    if (!ArTracks(why)) {
        if (_pickText) _pickText->Content = why;
        return;
    }
    // 4: the model point is the corner tapped, the world point where the phone is.
    const glm::vec3 model = _aimedLocal.value_or(*_aimed);
    const glm::vec3 world = arCam->GetTransform().Position();
    // 5
    std::string line = "[punkt] " + std::to_string(_pickStage) + ": telefonen står i " + VectorText(world);
    if (_pickStage == 2)
        line += ", " + core::InvariantNumber::Fixed(flow->MetresFromFirst(), 2) + " m fra første";
    GetPlatform().Log.Info(line);
    // 6, 7
    const bool first = _pickStage == 1;
    if (first) flow->RememberFirstModelPoint(model);
    const PickResult result = flow->AddPickedPair(first, model, world);
    if (!result.Accepted()) {
        if (_pickText) _pickText->Content = result.TextNo;
        return;
    }
    if (!first) {
        EndPicking(false);
        Toast("AR lastes …", 3);
        Leave();
        return;
    }
    ShowMarker(_dotA, AnchorColour, *_aimed);
    _aimed.reset();
    HideMarker(_aimDot);
    _pickStage = 2;
    Frame();
    SayPick();
}

void DrawingMode::EndPicking(bool cancel) {
    if (cancel)
        if (PlacementFlow* flow = _flow.Get()) flow->BeginPicking();
    if (_dock) _dock->SetActive(true);
    _pickStage = 0;
    _aimed.reset();
    _aimedLocal.reset();
    HideMarker(_aimDot);
    HideMarker(_dotA);
    if (_pickCard) _pickCard->SetActive(false);
}

// --- Layers ---

void DrawingMode::ShowLayers() {
    if (engine::ModalLayer* l = _layers.Get()) l->Show();
}

void DrawingMode::HideLayers() {
    if (engine::ModalLayer* l = _layers.Get()) l->Close();
}

bool DrawingMode::KindShown(const std::string& kind) const {
    const auto it = _kindOn.find(kind);
    return it == _kindOn.end() || it->second;
}

void DrawingMode::ToggleKind(const std::string& kind) {
    const bool on = !KindShown(kind);
    _kindOn[kind] = on;
    if (auto it = _kindTick.find(kind); it != _kindTick.end())
        if (engine::Text* tick = it->second.Get()) {
            tick->Content = on ? "på" : "av";
            tick->Color = on ? Timber : Dim;
        }
    AppRoot* app = _app.Get();
    const ElementBundle* bundle = app ? app->Bundle() : nullptr;
    GameObject* model = app ? app->ModelRoot() : nullptr;
    if (!bundle || !model) return;
    std::vector<engine::MeshRenderer*> renderers;
    model->GetComponentsInChildren<engine::MeshRenderer>(renderers, true);
    int count = 0;
    for (engine::MeshRenderer* r : renderers) {
        const core::ElementPtr e = bundle->ElementFor(&r->GetTransform());
        if (LayerKinds::KindOf(e.get()) != kind) continue;
        r->SetEnabled(on);
        ++count;
    }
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
    if (_errRow) _errRow->SetActive(mayRecord);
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
    return _pickText ? _pickText->Content : "";
}
std::string DrawingMode::MeasureText() const {
    return _measureText ? _measureText->Content : "";
}
std::string DrawingMode::ToastText() const {
    const engine::Toast* t = _toast.Get();
    return t && t->Label ? t->Label->Content : "";
}
bool DrawingMode::ToastShowing() const {
    return _toast && _toast->IsShowing();
}
bool DrawingMode::LayersShowing() const {
    return _layers && _layers->IsShown();
}
bool DrawingMode::PromptShowing() const {
    return _prompt && _prompt->IsShown();
}

// --- Coming and going ---

void DrawingMode::Enter() {
    PlacementFlow* flow = _flow.Get();
    // 1
    _on = true;
    _gesture.Reset();
    if (flow) flow->ClearPending();
    // 2: a flow half-way through its corners starts over.
    if (_measuring) StopMeasuring();
    if (_pickStage > 0)
        EndPicking(true);
    else if (flow && flow->Current() == PlacementFlow::Step::SecondCorner)
        flow->BeginPicking();
    // 3: the AR camera keeps tracking but draws nothing; the drawing camera draws over it.
    MakeDrawCamera();
    engine::Camera* arCam = _cam.Get();
    if (arCam) {
        if (!_arMask) _arMask = arCam->CullingMask;
        arCam->CullingMask = 0;
    }
    if (engine::Camera* cam = _drawCam.Get()) {
        cam->Depth = arCam ? arCam->Depth + 1 : 1;
        cam->SetEnabled(true);
    }
    // 4, 5
    ShowModelHere();
    if (ElementPicker* picker = _picker.Get()) picker->SetEnabled(false);
    // 7
    if (_check) {
        _check->HideLaunch();
        _check->SetTopBarVisible(false);
        _check->SetKontrollVisible(false);
    }
    if (_features) _features->SetChromeVisible(false);
    // 8
    if (GameObject* ui = _ui.Get()) {
        ui->SetActive(true);
        ui->GetTransform().SetAsLastSibling();
    }
    // 9, 10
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
    _gesture.Reset();
    if (_dock) _dock->SetActive(true);
    _pickStage = 0;
    _measuring = false;
    if (_pickCard) _pickCard->SetActive(false);
    if (_measureCard) _measureCard->SetActive(false);
    HidePrompt();
    if (_ui) _ui->SetActive(false);
    if (engine::Camera* cam = _drawCam.Get()) cam->SetEnabled(false);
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
    if (_measuring) StopMeasuring();
    if (_pickStage > 0) EndPicking(true);
    HideLayers();
    if (PlacementFlow* flow = _flow.Get()) flow->ClearPending();
    LeaveHouse();
    _on = false;
    _gesture.Reset();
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
    else if (_measuring)
        StopMeasuring();
    else if (_pickStage == 0)
        BackToProjects();
    else
        EndPicking(true);
    return true;
}

}  // namespace tommerly::app
