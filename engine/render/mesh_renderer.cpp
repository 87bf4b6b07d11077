/*
 * Manages a renderer's material slots, swapping the first for a private copy on request, and
 * derives its world box from the mesh's local bounds and the object's current transform.
 */
#include "engine/render/mesh_renderer.h"

#include "engine/render/mesh_filter.h"
#include "engine/scene/game_object.h"

namespace tommerly::engine {

// Keeps the slot count, with at least one slot. Clearing the flag makes the next OwnMaterial call
// copy the new material instead of handing out the shared one.
void MeshRenderer::SetSharedMaterial(std::shared_ptr<Material> m) {
    const size_t n = std::max<size_t>(1, SharedMaterials.size());
    SharedMaterials.assign(n, m);
    _ownsMaterial = false;
}

std::shared_ptr<Material> MeshRenderer::OwnMaterial() {
    if (!_ownsMaterial) {
        auto copy =
            SharedMaterial() ? SharedMaterial()->Copy() : std::make_shared<Material>("Default", shaders::Lit);
        if (SharedMaterials.empty())
            SharedMaterials.push_back(copy);
        else
            SharedMaterials[0] = copy;
        _ownsMaterial = true;
    }
    return SharedMaterials[0];
}

Bounds MeshRenderer::WorldBounds() const {
    const auto* filter = Object().GetComponent<MeshFilter>();
    const Transform& t = Object().GetTransform();
    if (!filter || !filter->Mesh) return {t.Position(), glm::vec3(0)};
    return filter->Mesh->LocalBounds.Transformed(t.LocalToWorld());
}

}  // namespace tommerly::engine
