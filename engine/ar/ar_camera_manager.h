#pragma once

#include <cstdint>

#include "engine/ar/ar_camera_frame.h"
#include "engine/scene/component.h"
#include "engine/scene/event.h"

namespace tommerly::engine {

// Hands on the device camera's frames: raises `FrameReceived` once for every new picture and gives the
// camera on its object the picture's field of view, so that screen points and the picture agree. Sits on the
// AR camera.
class ArCameraManager : public Component {
  public:
    Event<const ArCameraFrame&> FrameReceived;
    // Whether the camera may be used at all (false while it is unavailable to the app).
    bool PermissionGranted() const;

  protected:
    void Update() override;

  private:
    uint64_t _lastNumber = 0;
};

}  // namespace tommerly::engine
