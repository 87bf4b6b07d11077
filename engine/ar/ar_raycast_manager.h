#pragma once

#include <glm/glm.hpp>

#include <vector>

#include "engine/ar/ar_raycast_hit.h"
#include "engine/ar/trackable_type.h"
#include "engine/physics/ray.h"
#include "engine/scene/component.h"

namespace tommerly::engine {

class XrOrigin;

// Ray casts against what the AR session has found (planes, the point cloud), from a screen point through the
// origin's camera or along a world ray. Sits on the XR origin. Hits come back in world space, nearest first.
class ArRaycastManager : public Component {
  public:
    // Clears `hits` and fills it; true when anything was hit. Nothing is hit without tracking.
    bool Raycast(glm::vec2 screenPixel, std::vector<ArRaycastHit>& hits,
                 TrackableType mask = TrackableType::All);
    bool Raycast(const Ray& worldRay, std::vector<ArRaycastHit>& hits,
                 TrackableType mask = TrackableType::All);

  protected:
    void Awake() override;

  private:
    XrOrigin* Origin();

    XrOrigin* _origin = nullptr;
    std::vector<ArRaycastHit> _session;
};

}  // namespace tommerly::engine
