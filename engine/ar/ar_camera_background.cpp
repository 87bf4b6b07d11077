#include "engine/ar/ar_camera_background.h"

#include "engine/platform/platform.h"
#include "engine/render/camera.h"
#include "engine/scene/game_object.h"

namespace tommerly::engine {

bool ArCameraBackground::TryGetView(ArCameraView& out) const {
    ArDevice* d = GetPlatform().Ar;
    return IsActiveAndEnabled() && d && d->TryGetCameraView(out);
}

void ArCameraBackground::Update() {
    ArCameraView v;
    _showing = TryGetView(v);
    // Where the system composites the picture under the frame, the camera clears to transparent so that
    // the picture shows through; its own clear colour comes back once it does not.
    ArDevice* d = GetPlatform().Ar;
    auto* cam = Object().GetComponent<Camera>();
    if (!cam) return;
    if (d && d->PictureComposited()) {
        if (!_ownClear) _ownClear = cam->BackgroundColor;
        cam->BackgroundColor = glm::vec4(0);
    } else if (_ownClear) {
        cam->BackgroundColor = *_ownClear;
        _ownClear.reset();
    }
}

}  // namespace tommerly::engine
