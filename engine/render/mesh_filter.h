#pragma once

#include <memory>

#include "engine/render/mesh.h"
#include "engine/scene/component.h"

namespace tommerly::engine {

// Gives its object a mesh. A filter without a mesh is a mesh-carrying object with no data.
class MeshFilter : public Component {
  public:
    std::shared_ptr<engine::Mesh> Mesh;
};

}  // namespace tommerly::engine
