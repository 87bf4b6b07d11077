#include "engine/ar/site_stage.h"

#include <algorithm>
#include <memory>
#include <unordered_map>

#include "engine/ar/simulated_site.h"
#include "engine/physics/box_collider.h"
#include "engine/render/material.h"
#include "engine/render/mesh.h"
#include "engine/render/mesh_filter.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/primitives.h"
#include "engine/render/shader.h"
#include "engine/scene/game_object.h"
#include "engine/scene/transform.h"
#include "engine/scene/world.h"

namespace tommerly::engine {
namespace {

// The triangles of `mesh` whose corners all stand no higher than `topY` on the site, on a mesh of their own
// (the original may be shared with the app's copy of the model).
std::shared_ptr<Mesh> Lower(const Mesh& mesh, const Transform& t, float topY) {
    auto out = std::make_shared<Mesh>();
    out->Name = mesh.Name;
    std::unordered_map<uint32_t, uint32_t> kept;
    auto keep = [&](uint32_t i) {
        const auto [it, fresh] = kept.emplace(i, static_cast<uint32_t>(out->Vertices.size()));
        if (fresh) {
            out->Vertices.push_back(mesh.Vertices[i]);
            if (mesh.Normals.size() == mesh.Vertices.size()) out->Normals.push_back(mesh.Normals[i]);
        }
        return it->second;
    };
    for (const SubMesh& sub : mesh.SubMeshes) {
        const uint32_t start = static_cast<uint32_t>(out->Triangles.size());
        for (uint32_t k = sub.Start; k + 2 < sub.Start + sub.Count; k += 3) {
            const uint32_t a = mesh.Triangles[k], b = mesh.Triangles[k + 1], c = mesh.Triangles[k + 2];
            if (std::max({t.TransformPoint(mesh.Vertices[a]).y, t.TransformPoint(mesh.Vertices[b]).y,
                          t.TransformPoint(mesh.Vertices[c]).y}) > topY)
                continue;
            out->Triangles.push_back(keep(a));
            out->Triangles.push_back(keep(b));
            out->Triangles.push_back(keep(c));
        }
        out->SubMeshes.push_back({start, static_cast<uint32_t>(out->Triangles.size()) - start});
    }
    out->RecalculateBounds();
    return out;
}

}  // namespace

bool SiteStage::BuildUpTo(SimulatedSite& site, int model, float keepBelowM, float plinthM) {
    const SimulatedSite::Standing& m = site.Model(model);
    // The foundation stands under the finished outline: what is built on it later is flush with its faces.
    const std::optional<SimulatedSite::Footprint> foot = site.GroundFootprint(model, 0.01f);
    std::vector<MeshFilter*> filters;
    m.Root->GetComponentsInChildren(filters, true);
    bool any = false;
    for (MeshFilter* f : filters) {
        if (!f->Mesh || !f->Mesh->IsReadable) continue;
        std::shared_ptr<Mesh> lower = Lower(*f->Mesh, f->Object().GetTransform(), keepBelowM + 1e-4f);
        const bool empty = lower->Triangles.empty();
        f->Mesh = lower;
        if (auto* c = f->Object().GetComponent<BoxCollider>()) {
            c->SetCenter(lower->LocalBounds.Center);
            c->SetSize(glm::abs(lower->LocalBounds.Size()));
            c->SetEnabled(!empty);
        }
        if (auto* r = f->Object().GetComponent<MeshRenderer>()) r->SetEnabled(!empty);
        any = any || !empty;
    }
    if (!any) return false;
    if (plinthM > 0 && foot) {
        GameObject* plinth = site.Scene().CreateObject("Plinth");
        plinth->GetTransform().SetPositionAndRotation({m.OnSite.Position.x, 0, m.OnSite.Position.z},
                                                      m.OnSite.Rotation);
        GameObject* box = Primitives::CreateBox(*plinth, "PlinthBox");
        const glm::vec2 mid = (foot->Min + foot->Max) * 0.5f, size = foot->Max - foot->Min;
        box->GetTransform().SetLocalPosition({mid.x, plinthM / 2, mid.y});
        box->GetTransform().SetLocalScale({size.x, plinthM, size.y});
        auto concrete = std::make_shared<Material>("Concrete", shaders::Lit);
        concrete->Color = {0.62f, 0.62f, 0.6f, 1};
        box->GetComponent<MeshRenderer>()->SetSharedMaterial(concrete);
        site.RaiseModel(model, plinthM);
    }
    return true;
}

}  // namespace tommerly::engine
