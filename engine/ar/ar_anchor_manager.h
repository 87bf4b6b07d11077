#pragma once

#include <vector>

#include "engine/scene/component.h"

namespace tommerly::engine {

class ArAnchor;
class XrOrigin;

// Makes device anchors for the anchor components in the scene and moves their objects with them. Sits on the
// XR origin.
class ArAnchorManager : public Component {
  public:
    const std::vector<ArAnchor*>& Trackables() const { return _anchors; }

  protected:
    void Awake() override;
    void Update() override;
    void OnDestroy() override;

  private:
    friend class ArAnchor;
    void Add(ArAnchor* a);
    void Remove(ArAnchor* a);
    void TryMake(ArAnchor& a);
    XrOrigin* Origin();

    std::vector<ArAnchor*> _anchors;
    XrOrigin* _origin = nullptr;
};

}  // namespace tommerly::engine
