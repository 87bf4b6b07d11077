#include "app/screens/drawing/drawing_markers.h"

#include <algorithm>
#include <cmath>
#include <glm/gtc/quaternion.hpp>

#include "app/model/marker_paint.h"
#include "app/screens/drawing/drawing_camera.h"
#include "engine/physics/box_collider.h"
#include "engine/render/primitives.h"
#include "engine/scene/game_object.h"

namespace tommerly::app {

using engine::GameObject;

float DrawingMarkers::DotSizeM(float viewDistanceM) {
    return std::clamp(0.012f * viewDistanceM, 0.015f, 0.18f);
}

GameObject* DrawingMarkers::Make(engine::WeakRef<GameObject>& slot, bool sphere, glm::vec4 colour) {
    if (GameObject* g = slot.Get()) return g;
    GameObject* parent = _parent.Get();
    if (!parent) return nullptr;
    GameObject* g = sphere ? engine::Primitives::CreateSphere(*parent, "PickDot")
                           : engine::Primitives::CreateBox(*parent, "MeasureLine");
    // A mark on a corner must not stand in the way of the next tap on that corner.
    if (auto* c = g->GetComponent<engine::BoxCollider>()) c->SetEnabled(false);
    MarkerPaint::Paint(g, colour);
    slot = g;
    return g;
}

void DrawingMarkers::ShowDot(Dot which, glm::vec4 colour, glm::vec3 at) {
    GameObject* g = Make(_dots[static_cast<size_t>(which)], true, colour);
    if (!g) return;
    g->GetTransform().SetPosition(at);
    g->SetActive(true);
    g->GetTransform().SetLocalScale(glm::vec3(DotSizeM(_camera.View().Distance)));
}

void DrawingMarkers::HideDot(Dot which) {
    if (GameObject* g = _dots[static_cast<size_t>(which)].Get()) g->SetActive(false);
}

void DrawingMarkers::ShowLine(glm::vec3 a, glm::vec3 b, glm::vec4 colour) {
    GameObject* line = Make(_line, false, colour);
    if (!line) return;
    const glm::vec3 d = b - a;
    const float length = glm::length(d);
    engine::Transform& t = line->GetTransform();
    glm::quat turn(1, 0, 0, 0);
    if (length >= 0.00001f) {
        // The box's length (its z) runs from a to b, with world up as the up hint.
        const glm::vec3 f = d / length;
        glm::vec3 up(0, 1, 0);
        if (std::abs(glm::dot(f, up)) > 0.9999f) up = glm::vec3(0, 0, 1);
        const glm::vec3 right = glm::normalize(glm::cross(up, f));
        turn = glm::quat_cast(glm::mat3(right, glm::cross(f, right), f));
    }
    t.SetPositionAndRotation((a + b) * 0.5f, turn);
    t.SetLocalScale({0.03f, 0.03f, std::max(length, 0.001f)});
    line->SetActive(true);
}

void DrawingMarkers::HideLine() {
    if (GameObject* g = _line.Get()) g->SetActive(false);
}

void DrawingMarkers::Resize() {
    const float d = DotSizeM(_camera.View().Distance);
    for (const auto& slot : _dots)
        if (GameObject* g = slot.Get()) g->GetTransform().SetLocalScale(glm::vec3(d));
}

}  // namespace tommerly::app
