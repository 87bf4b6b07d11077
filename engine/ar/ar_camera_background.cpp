/*
 * Asks the device for the camera view only while the component is active, and Update stores
 * whether one came back.
 */
#include "engine/ar/ar_camera_background.h"

#include "engine/platform/platform.h"

namespace tommerly::engine {

bool ArCameraBackground::TryGetView(ArCameraView& out) const {
    ArDevice* d = GetPlatform().Ar;
    return IsActiveAndEnabled() && d && d->TryGetCameraView(out);
}

void ArCameraBackground::Update() {
    ArCameraView v;
    _showing = TryGetView(v);
}

}  // namespace tommerly::engine
