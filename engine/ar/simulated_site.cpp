#include "engine/ar/simulated_site.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/gltf/gltf_content.h"
#include "engine/gltf/gltf_importer.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/physics.h"
#include "engine/physics/raycast_hit.h"
#include "engine/render/material.h"
#include "engine/render/mesh.h"
#include "engine/render/mesh_filter.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/static_geometry.h"
#include "engine/scene/game_object.h"
#include "engine/scene/world.h"

namespace tommerly::engine {

SimulatedSite::SimulatedSite(Platform& platform) : _scene(std::make_unique<World>(platform)) {
    BuildGround();
}

SimulatedSite::~SimulatedSite() = default;

void SimulatedSite::BuildGround() {
    // Only for the camera picture; ray casts meet the ground as the plane y = 0.
    GameObject* ground = _scene->CreateObject("Ground");
    auto mesh = std::make_shared<Mesh>();
    mesh->Name = "Ground";
    const float s = GroundHalfSizeM;
    mesh->Vertices = {{-s, 0, -s}, {-s, 0, s}, {s, 0, s}, {s, 0, -s}};
    mesh->Normals.assign(4, glm::vec3(0, 1, 0));
    // Both triangles run counter-clockwise seen from above, which agrees with the upward normals.
    mesh->Triangles = {0, 1, 2, 0, 2, 3};
    mesh->SubMeshes = {{0, 6}};
    mesh->RecalculateBounds();
    ground->AddComponent<MeshFilter>()->Mesh = mesh;
    auto material = std::make_shared<Material>("Gravel", shaders::Lit);
    material->Color = {0.42f, 0.40f, 0.36f, 1};
    ground->AddComponent<MeshRenderer>()->SetSharedMaterial(material);
}

int SimulatedSite::AddModel(std::vector<uint8_t> bytes, const Pose& pose, float scale, bool onGround,
                            std::string& error) {
    std::shared_ptr<const GltfContent> content = GltfImporter::ParseNow(bytes.data(), bytes.size(), error);
    if (!content) {
        // The parser's own message is kept when it left one.
        if (error.empty()) error = "the model could not be read";
        return -1;
    }
    return AddModel(content, pose, scale, onGround, error);
}

int SimulatedSite::AddModel(const std::shared_ptr<const GltfContent>& content, const Pose& pose, float scale,
                            bool onGround, std::string& error) {
    GameObject* root = _scene->CreateObject("Site model " + std::to_string(_models.size()));
    Transform& t = root->GetTransform();
    t.SetPositionAndRotation(pose.Position, pose.Rotation);
    t.SetLocalScale(glm::vec3(scale));
    // The root is already placed and scaled here, so the bounds read further down are in site
    // metres. On failure it is destroyed and nothing is recorded, so the next model gets the same
    // number.
    if (!content || !GltfImporter::Instantiate(*content, t)) {
        _scene->Destroy(root);
        error = "the model has no scene";
        return -1;
    }
    Standing m{root, pose, scale};
    if (onGround) {
        // Infinity survives when the model has no renderers, and the pose then stays as given.
        float lowest = std::numeric_limits<float>::infinity();
        std::vector<MeshRenderer*> renderers;
        root->GetComponentsInChildren(renderers, true);
        for (MeshRenderer* r : renderers)
            lowest = std::min(lowest, r->WorldBounds().Min().y);
        if (std::isfinite(lowest)) {
            // A lowest point at 0.3 lowers the model by 0.3 m, one at -0.2 raises it by 0.2 m. The
            // recorded pose and the root must move together, since later conversions use the
            // record.
            m.OnSite.Position.y -= lowest;
            t.SetPosition(m.OnSite.Position);
        }
    }
    AddColliders(*root);
    // A building stands still: drawn merged (parts built off are moved before the first frame draws it).
    root->AddComponent<StaticGeometry>();
    _models.push_back(m);
    return static_cast<int>(_models.size()) - 1;
}

void SimulatedSite::AddColliders(GameObject& root) {
    std::vector<MeshFilter*> filters;
    root.GetComponentsInChildren(filters, true);
    for (MeshFilter* f : filters) {
        // A node that already has a box collider keeps it.
        if (!f->Mesh || f->Object().GetComponent<BoxCollider>()) continue;
        // The mesh's own box, so that a turned model keeps tight boxes.
        auto* c = f->Object().AddComponent<BoxCollider>();
        c->SetCenter(f->Mesh->LocalBounds.Center);
        c->SetSize(glm::abs(f->Mesh->LocalBounds.Size()));
    }
}

// The pose carries no scale, so the point must already be in metres. An unknown model number
// throws from Model.
glm::vec3 SimulatedSite::ModelPointToSite(int model, glm::vec3 modelMetres) const {
    return Model(model).OnSite.Apply(modelMetres);
}

std::optional<SimulatedSite::Footprint> SimulatedSite::GroundFootprint(int model, float withinM) const {
    const Standing& m = Model(model);
    // The inverse of the pose is used rather than that of the root's transform, which would also
    // undo the scale and give file units.
    const Pose siteToModel = m.OnSite.Inverse();
    std::vector<MeshFilter*> filters;
    m.Root->GetComponentsInChildren(filters, true);
    std::optional<Footprint> out;
    for (const MeshFilter* f : filters) {
        if (!f->Mesh) continue;
        const Transform& t = f->Object().GetTransform();
        for (const glm::vec3& v : f->Mesh->Vertices) {
            // The node's current transform is applied, so displacements count.
            const glm::vec3 onSite = t.TransformPoint(v);
            // Height is tested on the site, not in the model's axes. There is no lower limit, so
            // vertices below the ground count too.
            if (onSite.y > withinM) continue;
            const glm::vec3 p = siteToModel.Apply(onSite);
            const glm::vec2 xz(p.x, p.z);
            // The first low vertex becomes both corners and later ones only widen the rectangle:
            // (-2, 1) and then (3, -4) give Min (-2, -4) and Max (3, 1).
            if (!out) out = Footprint{xz, xz};
            out->Min = glm::min(out->Min, xz);
            out->Max = glm::max(out->Max, xz);
        }
    }
    return out;
}

void SimulatedSite::RaiseModel(int model, float byM) {
    Standing& m = _models.at(static_cast<size_t>(model));
    m.OnSite.Position.y += byM;
    m.Root->GetTransform().SetPosition(m.OnSite.Position);
}

namespace {
// Searches depth first, a parent before its children, so the first of several equal names wins.
// The starting object itself can match.
GameObject* FindNamed(GameObject& o, std::string_view name) {
    if (o.Name() == name) return &o;
    for (const auto& c : o.Children())
        if (GameObject* f = FindNamed(*c, name)) return f;
    return nullptr;
}
}  // namespace

bool SimulatedSite::DisplaceNode(int model, std::string_view nodeName, glm::vec3 offsetM) {
    GameObject* n = FindNamed(*Model(model).Root, nodeName);
    if (!n) return false;
    Transform& t = n->GetTransform();
    // Setting the scene position rather than the local one keeps the offset in site axes and
    // metres, however the parents are turned or scaled.
    t.SetPosition(t.Position() + offsetM);
    _displaced.push_back({std::string(nodeName), offsetM});
    return true;
}

std::vector<SimulatedSite::Displacement> SimulatedSite::DisplaceRandomNodes(int model, int count, float minM,
                                                                            float maxM,
                                                                            std::mt19937_64& rng) {
    std::vector<MeshFilter*> filters;
    Model(model).Root->GetComponentsInChildren(filters, true);
    // Filters without a mesh go first, so that they don't use up places in `count`.
    std::erase_if(filters, [](MeshFilter* f) { return !f->Mesh; });
    // Taking the front of a shuffled list picks no filter twice; a `count` beyond the list's
    // length simply takes them all.
    std::shuffle(filters.begin(), filters.end(), rng);
    std::uniform_real_distribution<float> length(minM, maxM), angle(0, 2 * 3.14159265f);
    // Zero is one of four equally likely values, so about a quarter of the displacements are
    // vertical.
    std::uniform_int_distribution<int> vertical(0, 3);
    std::vector<Displacement> out;
    for (int i = 0; i < count && i < static_cast<int>(filters.size()); ++i) {
        const float l = length(rng);
        glm::vec3 dir;
        if (vertical(rng) == 0) {
            dir = {0, 1, 0};  // set too high (or, with a negative length below, too low)
        } else {
            const float a = angle(rng);
            dir = {std::cos(a), 0, std::sin(a)};
        }
        GameObject& o = filters[static_cast<size_t>(i)]->Object();
        o.GetTransform().SetPosition(o.GetTransform().Position() + dir * l);
        out.push_back({o.Name(), dir * l});
        _displaced.push_back(out.back());
    }
    return out;
}

// Tries the ground by formula first, then the models through physics, and keeps the nearer. `hit`
// is left untouched when neither is met. The ray's direction should have unit length, otherwise
// the ground's `t` is not a distance in metres.
bool SimulatedSite::Raycast(const Ray& ray, float maxDistance, Hit& hit) const {
    bool found = false;
    // Only rays going down can meet the ground, and the small threshold keeps a level ray from
    // dividing by almost zero. From a height of 1.6 with a downward part of -0.8, t is 2.
    if (ray.Direction.y < -1e-6f) {
        const float t = -ray.Origin.y / ray.Direction.y;
        if (t >= 0 && t <= maxDistance) {
            const glm::vec3 p = ray.GetPoint(t);
            if (std::abs(p.x) <= GroundHalfSizeM && std::abs(p.z) <= GroundHalfSizeM) {
                hit = {p, {0, 1, 0}, t, true};
                // Models beyond the ground point need not be searched.
                maxDistance = t;
                found = true;
            }
        }
    }
    RaycastHit buffer[1];
    // The strict comparison gives a tie to the ground, as where a model's underside lies at y = 0.
    if (_scene->GetPhysics().Raycast(ray, maxDistance, 0xFFFFFFFFu, buffer) > 0 &&
        (!found || buffer[0].Distance < hit.Distance)) {
        hit = {buffer[0].Point, buffer[0].Normal, buffer[0].Distance, false};
        found = true;
    }
    return found;
}

}  // namespace tommerly::engine
