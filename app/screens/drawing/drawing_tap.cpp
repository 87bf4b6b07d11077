#include "app/screens/drawing/drawing_tap.h"

#include <vector>

#include "engine/physics/physics.h"
#include "engine/render/camera.h"
#include "engine/render/mesh.h"
#include "engine/render/mesh_filter.h"
#include "engine/render/mesh_renderer.h"
#include "engine/scene/game_object.h"

namespace tommerly::app {

std::optional<CornerSnap> DrawingTap::Land(engine::Physics& physics, const engine::Camera& cam,
                                           const engine::GameObject* model, glm::vec2 screen,
                                           float fingertipPx) {
    const engine::RaycastHit* found = ShownHit(physics, cam.ScreenPointToRay(screen), TapRangeM);
    if (!found) return std::nullopt;
    const engine::RaycastHit hit = *found;  // the hit buffer is used again while snapping
    if (model)
        if (auto corner = Snap(physics, cam, *model, hit, screen, fingertipPx)) return corner;
    return CornerSnap::NearestOnHit(*hit.GetTransform(), hit.Point);
}

const engine::RaycastHit* DrawingTap::ShownHit(engine::Physics& physics, const engine::Ray& ray,
                                               float maxDistance) {
    const int n = physics.Raycast(ray, maxDistance, 0xFFFFFFFFu, _hits);
    for (int i = 0; i < n; ++i) {
        const engine::RaycastHit& h = _hits[static_cast<size_t>(i)];
        engine::Transform* t = h.GetTransform();
        if (!t) continue;
        const auto* r = t->Object().GetComponent<engine::MeshRenderer>();
        if (!r || r->Enabled()) return &h;
    }
    return nullptr;
}

std::optional<CornerSnap> DrawingTap::Snap(engine::Physics& physics, const engine::Camera& cam,
                                           const engine::GameObject& model, const engine::RaycastHit& hit,
                                           glm::vec2 screen, float fingertipPx) {
    std::vector<engine::MeshRenderer*> renderers;
    model.GetComponentsInChildren<engine::MeshRenderer>(renderers);
    std::vector<CornerSnap::Part> parts;
    engine::Bounds all;
    for (const engine::MeshRenderer* r : renderers) {
        const auto* filter = r->Object().GetComponent<engine::MeshFilter>();
        if (!r->Enabled() || !filter || !filter->Mesh || !filter->Mesh->IsReadable) continue;
        parts.push_back(
            {filter->Mesh->Vertices, filter->Mesh->LocalBounds, r->GetTransform().LocalToWorld()});
        if (parts.size() == 1)
            all = r->WorldBounds();
        else
            all.Encapsulate(r->WorldBounds());
    }
    const glm::vec3 eye = cam.GetTransform().Position();
    const auto toScreen = [&cam](glm::vec3 w) { return glm::vec2(cam.WorldToScreenPoint(w)); };
    // A corner is seen when nothing stands between it and the camera; the boxes that meet at it are hit
    // just short of it.
    const auto sees = [this, &physics, eye](glm::vec3 w) {
        const float d = glm::length(w - eye);
        const engine::RaycastHit* h = ShownHit(physics, {eye, (w - eye) / d}, d);
        return !h || h->Distance >= d - SeenWithinM;
    };
    return CornerSnap::Outermost(parts, hit.Point, all.Center, toScreen, sees, screen, fingertipPx);
}

}  // namespace tommerly::app
