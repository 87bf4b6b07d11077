#pragma once

#include <glm/glm.hpp>

#include <vector>

#include "engine/ar/ar_plane_data.h"
#include "engine/scene/component.h"

namespace tommerly::engine {

// A detected plane in the scene. Its object stands at the plane's centre with y along the normal; the
// outline is in the object's x–z.
class ArPlane : public Component {
  public:
    TrackableId Id() const { return _data.Id; }
    const std::vector<glm::vec2>& Boundary() const { return _data.Boundary; }
    glm::vec2 Size() const { return _data.Size; }
    PlaneAlignment Alignment() const { return _data.Alignment; }
    TrackingState Tracking() const { return _data.Tracking; }
    glm::vec3 Normal() const;
    glm::vec3 Center() const;

  private:
    friend class ArPlaneManager;
    ArPlaneData _data;
};

}  // namespace tommerly::engine
