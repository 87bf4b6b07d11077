#pragma once

#include <memory>
#include <vector>

#include "engine/render/bounds.h"
#include "engine/render/material.h"
#include "engine/scene/component.h"

namespace tommerly::engine {

class MeshFilter;
class StaticBatch;

// Draws its object's mesh, one material per submesh.
class MeshRenderer : public Component {
  public:
    std::vector<std::shared_ptr<Material>> SharedMaterials;

    std::shared_ptr<Material> SharedMaterial() const {
        return SharedMaterials.empty() ? nullptr : SharedMaterials[0];
    }
    // Gives every submesh this material.
    void SetSharedMaterial(std::shared_ptr<Material> m);
    // This renderer's own copy of its first material, made on first use.
    std::shared_ptr<Material> OwnMaterial();

    // The world-space box around the mesh; empty at the object's position without a mesh.
    Bounds WorldBounds() const;

  private:
    friend class StaticBatch;
    bool _ownsMaterial = false;
    // Where this renderer's submeshes sit in a merged drawing, if one holds them.
    const StaticBatch* _batch = nullptr;
    uint64_t _batchGeneration = 0;
    uint32_t _firstMember = 0;
    uint32_t _members = 0;
};

}  // namespace tommerly::engine
