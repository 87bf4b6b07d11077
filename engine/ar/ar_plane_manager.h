#pragma once

#include <vector>

#include "engine/ar/trackable_id.h"
#include "engine/scene/component.h"
#include "engine/scene/event.h"

namespace tommerly::engine {

class ArPlane;
class GameObject;
class XrOrigin;

struct ArPlanesChanged {
    std::vector<ArPlane*> Added;
    std::vector<ArPlane*> Updated;
    std::vector<ArPlane*> Removed;  // destroyed at the end of the frame
};

// Turns the device's detected planes into objects under the origin's "Trackables" and tells what changed.
// Detection runs while the manager is enabled. Sits on the XR origin.
class ArPlaneManager : public Component {
  public:
    const std::vector<ArPlane*>& Trackables() const { return _planes; }
    ArPlane* GetPlane(TrackableId id) const;
    Event<const ArPlanesChanged&> PlanesChanged;

  protected:
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

  private:
    GameObject& TrackablesParent();

    std::vector<ArPlane*> _planes;
    GameObject* _parent = nullptr;
};

}  // namespace tommerly::engine
