#include "app/screens/drawing/drawing_camera.h"

#include <algorithm>

#include "engine/input/input.h"
#include "engine/render/camera.h"
#include "engine/scene/game_object.h"
#include "engine/scene/world.h"

namespace tommerly::app {

void DrawingCamera::Make(engine::GameObject& parent, glm::vec4 background) {
    if (_cam) return;
    engine::GameObject* o = parent.CreateChild("DrawingCamera");
    auto* cam = o->AddComponent<engine::Camera>();
    cam->ClearFlags = engine::CameraClear::SolidColor;
    cam->BackgroundColor = background;
    cam->NearClipPlane = 0.05f;
    cam->FarClipPlane = FarPlaneM;
    cam->FieldOfView = FieldOfViewDeg;
    cam->SetEnabled(false);
    _cam = cam;
}

bool DrawingCamera::Frame(const engine::GameObject* model, const engine::World& world) {
    engine::Bounds box;
    bool any = false;
    if (model) {
        any = engine::OrbitView::BoundsOf(*model, box);
    } else {
        for (const auto& r : world.Roots())
            if (engine::Bounds b; engine::OrbitView::BoundsOf(*r, b)) {
                if (any)
                    box.Encapsulate(b);
                else
                    box = b;
                any = true;
            }
    }
    if (!any) return false;
    // At 0.85 of the diagonal a phone held upright shows the middle third of the house; far enough back
    // that the whole of it fits the narrower field of view too, so the drawing opens on all of the building.
    engine::Camera* cam = _cam.Get();
    _view.FrameToFit(box, FieldOfViewDeg, cam ? cam->Aspect() : 1.0f);
    // A model longer than a house (a row of them) is framed from farther than the far plane reaches.
    if (cam) cam->FarClipPlane = std::max(FarPlaneM, _view.Distance + 1.1f * glm::length(box.Extents));
    Apply();
    return true;
}

void DrawingCamera::ZoomOn(glm::vec3 point) {
    _view.Pivot = point;
    _view.Distance = std::max(0.35f * _view.Distance, OrbitGesture::MinDistanceM);
    Apply();
}

OrbitGesture::Outcome DrawingCamera::Feed(const engine::Input& input,
                                          const std::function<bool(glm::vec2)>& overUi,
                                          float screenHeightPx) {
    OrbitGesture::Outcome out = _gesture.Feed(input.Touches(), overUi, _view, FieldOfViewDeg, screenHeightPx);
    if (input.ScrollSteps() != 0 && !overUi(input.ScrollPosition()))
        out.Moved |= _gesture.Wheel(input.ScrollSteps(), _view);
    if (out.Moved) Apply();
    return out;
}

void DrawingCamera::Apply() {
    if (engine::Camera* cam = _cam.Get()) _view.Apply(cam->GetTransform());
}

}  // namespace tommerly::app
