#pragma once

#include <glm/glm.hpp>

#include "engine/scene/component.h"

namespace tommerly::engine {

// A box in its object's local space that rays can hit while the collider is enabled on an active object.
class BoxCollider : public Component {
  public:
    glm::vec3 Center() const { return _center; }
    glm::vec3 Size() const { return _size; }
    void SetCenter(glm::vec3 c);
    void SetSize(glm::vec3 s);

  protected:
    void OnEnable() override;
    void OnDisable() override;

  private:
    glm::vec3 _center{0};
    glm::vec3 _size{1};
    bool _registered = false;
};

}  // namespace tommerly::engine
