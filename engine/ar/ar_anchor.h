#pragma once

#include "engine/ar/trackable_id.h"
#include "engine/ar/tracking_state.h"
#include "engine/scene/component.h"

namespace tommerly::engine {

class ArAnchorManager;

// Keeps its object fixed to the real world where it stood when the anchor was made: the anchor manager moves
// the object with the tracked anchor every frame. Until the session tracks, the anchor is pending and the
// object keeps its pose; the device anchor is made as soon as it can be. Removing the component (or its
// object) removes the device anchor.
class ArAnchor : public Component {
  public:
    TrackableId Id() const { return _id; }
    TrackingState Tracking() const { return _tracking; }
    bool Pending() const { return !_id.Valid(); }

  protected:
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

  private:
    friend class ArAnchorManager;
    void Forget();

    ArAnchorManager* _manager = nullptr;
    TrackableId _id;
    TrackingState _tracking = TrackingState::None;
};

}  // namespace tommerly::engine
