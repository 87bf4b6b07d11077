#include "app/screens/guest/guest_house_view.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/matrix_transform.hpp>

#include "app/model/element_bundle.h"
#include "app/screens/drawing/orbit_gesture.h"
#include "app/work/model_loader.h"
#include "engine/render/camera.h"
#include "engine/scene/game_object.h"
#include "engine/scene/world.h"

namespace tommerly::app {
namespace {

constexpr float FieldOfViewDeg = 55;

void SetLayerBelow(engine::GameObject& o, int layer) {
    o.SetLayer(layer);
    for (const auto& c : o.Children())
        SetLayerBelow(*c, layer);
}

}  // namespace

GuestHouseView* GuestHouseView::Make(engine::World& world, const std::string& folder) {
    engine::GameObject* o = world.CreateObject("Visningshus");
    o->AddComponent<ElementBundle>();
    auto* loader = o->AddComponent<ModelLoader>();
    loader->Folder = folder;
    auto* view = o->AddComponent<GuestHouseView>();
    view->_loader = loader;

    engine::GameObject* camObject = o->CreateChild("VisningshusKamera");
    auto* cam = camObject->AddComponent<engine::Camera>();
    cam->ClearFlags = engine::CameraClear::SolidColor;
    cam->BackgroundColor = Background;
    cam->CullingMask = 1u << Layer;
    cam->NearClipPlane = 0.05f;
    cam->FarClipPlane = 500;
    cam->FieldOfView = FieldOfViewDeg;
    // Over the AR camera and the drawing's: while it clears the screen, they are not drawn at all.
    cam->Depth = 50;
    cam->SetEnabled(false);
    view->_camera = cam;
    // Told from the first frame on: the loader may be done before this view's own first frame.
    engine::WeakRef<GuestHouseView> self(view);
    loader->Ready.Add([self] {
        if (self) self->Loaded();
    });
    loader->Failed.Add([self](const std::string& why) {
        if (!self || self->_failure) return;
        self->_failure = why;
        self->Changed.Raise();
    });
    return view;
}

void GuestHouseView::Loaded() {
    engine::GameObject* model = _loader->ModelRoot();
    if (!model) return;
    // Only this view's camera draws the house: the AR camera never puts it on the site.
    SetLayerBelow(*model, Layer);
    _ready = true;
    Frame();
    Show(_shown);
    Changed.Raise();
}

void GuestHouseView::FitInto(float bottom, float top) {
    if (!(top > bottom) || bottom < 0 || top > 1) return;
    _bottom = bottom;
    _top = top;
    if (_ready) Frame();
}

void GuestHouseView::Frame() {
    engine::GameObject* model = _loader ? _loader->ModelRoot() : nullptr;
    engine::Camera* cam = _camera.Get();
    if (!model || !cam) return;
    const float band = _top - _bottom;
    // Framed as if the band were the whole screen: a narrower field of view, a wider picture.
    const float bandFov = glm::degrees(2 * std::atan(std::tan(glm::radians(FieldOfViewDeg) / 2) * band));
    const bool shown = model->ActiveSelf();
    model->SetActive(true);
    engine::Bounds box;
    if (engine::OrbitView::BoundsOf(*model, box)) {
        _view.FrameToFit(box, bandFov, cam->Aspect() / band);
        cam->FarClipPlane = std::max(500.0f, _view.Distance + 1.1f * glm::length(box.Extents));
    }
    model->SetActive(shown);
    Apply();
}

void GuestHouseView::Show(bool on) {
    _shown = on;
    if (engine::GameObject* model = _loader ? _loader->ModelRoot() : nullptr) model->SetActive(on && _ready);
    if (engine::Camera* cam = _camera.Get()) cam->SetEnabled(on && _ready);
}

void GuestHouseView::Turn(float degrees) {
    _view.Yaw = std::fmod(_view.Yaw + degrees, 360.0f);
    Apply();
}

void GuestHouseView::Orbit(glm::vec2 pixels) {
    _view.Yaw = std::fmod(_view.Yaw + OrbitGesture::YawDegPerPx * pixels.x, 360.0f);
    _view.Pitch = std::clamp(_view.Pitch - OrbitGesture::PitchDegPerPx * pixels.y, MinPitchDeg,
                             OrbitGesture::MaxPitchDeg);
    Apply();
}

void GuestHouseView::Apply() {
    engine::Camera* cam = _camera.Get();
    if (!cam) return;
    _view.Apply(cam->GetTransform());
    // The centre of the view moved to the middle of the band: a shift of the picture, not a turn.
    cam->ProjectionOverride.reset();
    const float centre = _top + _bottom - 1;
    cam->ProjectionOverride = glm::translate(glm::mat4(1), glm::vec3(0, centre, 0)) * cam->ProjectionMatrix();
}

}  // namespace tommerly::app
