#include "engine/render/render_backend.h"

#include <algorithm>

#include "engine/render/camera.h"
#include "engine/render/mesh_filter.h"
#include "engine/render/mesh_renderer.h"
#include "engine/scene/game_object.h"
#include "engine/scene/world.h"

namespace tommerly::engine {

Subscription RenderBackend::Attach(World& world) {
    return world.Render().Subscribe([this, &world] { DrawFrame(world); });
}

namespace {
void CollectCameras(const GameObject& o, std::vector<Camera*>& out) {
    if (o.IsDestroyed() || !o.ActiveSelf()) return;
    for (const auto& c : o.Components())
        if (auto* cam = dynamic_cast<Camera*>(c.get()); cam && cam->Enabled() && !cam->IsDestroyed())
            out.push_back(cam);
    for (const auto& ch : o.Children())
        CollectCameras(*ch, out);
}

void CollectRenderers(const GameObject& o, uint32_t mask, std::vector<MeshRenderer*>& out) {
    if (o.IsDestroyed() || !o.ActiveSelf()) return;
    const int layer = o.Layer();
    if (layer >= 0 && layer < 32 && (mask & (1u << layer))) {
        for (const auto& c : o.Components()) {
            auto* r = dynamic_cast<MeshRenderer*>(c.get());
            if (!r || !r->Enabled() || r->IsDestroyed()) continue;
            const auto* f = o.GetComponent<MeshFilter>();
            if (f && f->Mesh) out.push_back(r);
        }
    }
    for (const auto& ch : o.Children())
        CollectRenderers(*ch, mask, out);
}
}  // namespace

void RenderBackend::CamerasOf(const World& world, std::vector<Camera*>& out) {
    out.clear();
    for (const auto& r : world.Roots())
        CollectCameras(*r, out);
    // Insertion sort: stable, in place and allocation-free for the handful there are.
    for (size_t i = 1; i < out.size(); ++i)
        for (size_t j = i; j > 0 && out[j]->Depth < out[j - 1]->Depth; --j)
            std::swap(out[j], out[j - 1]);
}

void RenderBackend::RenderersFor(const World& world, const Camera& camera, std::vector<MeshRenderer*>& out) {
    out.clear();
    if (camera.CullingMask == 0) return;
    for (const auto& r : world.Roots())
        CollectRenderers(*r, camera.CullingMask, out);
}

}  // namespace tommerly::engine
