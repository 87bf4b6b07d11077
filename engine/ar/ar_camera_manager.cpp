#include "engine/ar/ar_camera_manager.h"

#include "engine/ar/ar_device.h"
#include "engine/platform/platform.h"
#include "engine/render/camera.h"
#include "engine/scene/game_object.h"

namespace tommerly::engine {

bool ArCameraManager::PermissionGranted() const {
    ArDevice* d = GetPlatform().Ar;
    return d && d->Reason() != NotTrackingReason::CameraUnavailable;
}

void ArCameraManager::Update() {
    ArDevice* d = GetPlatform().Ar;
    if (!d) return;
    const auto frame = d->LatestFrame();
    if (!frame || frame->Number == _lastNumber) return;
    _lastNumber = frame->Number;
    if (auto* cam = Object().GetComponent<Camera>()) {
        cam->FieldOfView = frame->VerticalFovDeg;
        cam->ProjectionOverride = frame->Projection;
    }
    FrameReceived.Raise(*frame);
}

}  // namespace tommerly::engine
