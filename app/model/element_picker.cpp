/*
 * Turns the point the screen aims at into a steady selection. BuildColliders gives the bound
 * meshes boxes for rays to hit. Each Update calls Sample, which tries Cast at points around the
 * middle of the screen until one finds an element, and then decides whether that element has been
 * seen long enough to replace the current one. The casts share one hit buffer and need the bundle
 * that Awake looks up.
 */
#include "app/model/element_picker.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "app/model/element_bundle.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/physics.h"
#include "engine/platform/platform.h"
#include "engine/render/camera.h"
#include "engine/render/mesh_filter.h"
#include "engine/render/mesh_renderer.h"
#include "engine/scene/game_object.h"
#include "engine/scene/world.h"

namespace tommerly::app {

ElementPicker::ElementPicker(engine::Camera* cam) : _cam(cam) {}

void ElementPicker::Awake() {
    _bundle = Object().GetComponent<ElementBundle>();
    if (!_cam) _cam = engine::Camera::Main(GetWorld());
}

int ElementPicker::BuildColliders(engine::Transform& root) {
    std::vector<engine::MeshFilter*> filters;
    root.Object().GetComponentsInChildren<engine::MeshFilter>(filters, true);
    int made = 0;
    for (engine::MeshFilter* f : filters) {
        engine::GameObject& o = f->Object();
        if (!_bundle || !_bundle->ElementFor(&o.GetTransform())) continue;
        if (o.GetComponent<engine::BoxCollider>()) continue;
        const auto* renderer = o.GetComponent<engine::MeshRenderer>();
        if (!renderer) continue;
        const engine::Bounds world = renderer->WorldBounds();

        // A collider under a mirrored object would have a negative world scale; a child turned back keeps it
        // positive.
        engine::GameObject* holder = &o;
        const glm::vec3 ws = o.GetTransform().LossyScale();
        if (ws.x < 0 || ws.y < 0 || ws.z < 0) {
            holder = o.CreateChild("Hit");
            holder->SetLayer(o.Layer());
            holder->GetTransform().SetLocalScale(
                {ws.x < 0 ? -1.0f : 1.0f, ws.y < 0 ? -1.0f : 1.0f, ws.z < 0 ? -1.0f : 1.0f});
        }
        engine::Transform& ht = holder->GetTransform();
        auto* box = holder->AddComponent<engine::BoxCollider>();
        box->SetCenter(ht.InverseTransformPoint(world.Center));
        // Turning the size into local axes can flip signs: at scale 1, a quarter turn about y may
        // give (-3, 1, 2) for (2, 1, 3), and abs makes it (3, 1, 2).
        box->SetSize(glm::abs(ht.InverseTransformVector(world.Size())));
        ++made;
    }
    GetPlatform().Log.Info(fmt::format("[Tommerly] {} colliders", made));
    return made;
}

std::pair<core::ElementPtr, engine::Transform*> ElementPicker::Cast(glm::vec2 screenPoint) {
    engine::Camera* cam = _cam.Get();
    if (!cam || !_bundle) return {nullptr, nullptr};
    const engine::Ray ray = cam->ScreenPointToRay(screenPoint);
    const int n = GetWorld().GetPhysics().Raycast(ray, MaxDistance, ModelLayers, _hits);
    // Slots from n on may still hold hits of earlier casts, so the sort and the loop stop at n.
    std::sort(_hits.begin(), _hits.begin() + n, engine::HitComparer{});
    core::ElementPtr first;
    engine::Transform* firstTransform = nullptr;
    for (int i = 0; i < n; ++i) {
        engine::Transform* t = _hits[static_cast<size_t>(i)].GetTransform();
        core::ElementPtr e = _bundle->ElementFor(t);
        if (!e) continue;
        // An opening anywhere along the ray wins over the wall or stud in front of it.
        if (e->Kind == "opening") return {e, t};
        // Kept as the fallback while the loop goes on, since an opening may still follow farther
        // back.
        if (!first) {
            first = e;
            firstTransform = t;
        }
    }
    return {first, firstTransform};
}

std::pair<core::ElementPtr, engine::Transform*> ElementPicker::Sample() {
    const auto& screen = GetPlatform().Screen;
    const glm::vec2 middle(screen.Width * 0.5f, screen.Height * 0.5f);
    auto hit = Cast(middle);
    if (hit.first) return hit;
    // Steps of 45 degrees, at the default radius (44, 0), then about (31, 31). An element in the
    // middle has already returned, so a wall there beats an opening beside it.
    for (int k = 0; k < 8; ++k) {
        const float a = static_cast<float>(k) * 45.0f * 3.14159265f / 180.0f;
        hit = Cast(middle + glm::vec2(std::cos(a), std::sin(a)) * SnapRadiusPx);
        if (hit.first) return hit;
    }
    return {nullptr, nullptr};
}

void ElementPicker::Update() {
    auto [e, t] = Sample();
    if (e && (!_current || _current->Id != e->Id)) {
        if (_candidate && _candidate->Id == e->Id)
            ++_candidateFrames;
        else {
            _candidate = e;
            _candidateFrames = 1;
        }
        // With StickyFrames at 6, five frames in a row end here and the sixth selects.
        if (_candidateFrames < StickyFrames) return;
        _current = e;
        _currentTransform = t;
        _candidate = nullptr;
        _candidateFrames = 0;
        // Raised after the fields are set, so a listener that reads Current() gets the new
        // element.
        SelectionChanged.Raise(_current, _currentTransform);
        return;
    }
    // Reached when nothing is hit or the current element is hit again; either breaks the streak.
    _candidate = nullptr;
    _candidateFrames = 0;
}

}  // namespace tommerly::app
