#include "engine/render/camera.h"

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/platform/platform.h"
#include "engine/scene/game_object.h"
#include "engine/scene/world.h"

namespace tommerly::engine {

glm::vec2 Camera::PixelSize() const {
    const Screen& s = GetPlatform().Screen;
    return {static_cast<float>(s.Width), static_cast<float>(s.Height)};
}

float Camera::Aspect() const {
    const glm::vec2 p = PixelSize();
    return p.y > 0 ? p.x / p.y : 1.0f;
}

glm::mat4 Camera::ViewMatrix() const {
    const Transform& t = GetTransform();
    // Scale is left out, so a scaled object does not distort the view.
    const glm::mat4 pose = glm::translate(glm::mat4(1), t.Position()) * glm::mat4_cast(t.Rotation());
    return glm::inverse(pose);
}

glm::mat4 Camera::ProjectionMatrix() const {
    if (ProjectionOverride) return *ProjectionOverride;
    return glm::perspectiveLH_NO(glm::radians(FieldOfView), Aspect(), NearClipPlane, FarClipPlane);
}

Ray Camera::ScreenPointToRay(glm::vec2 pixel) const {
    const glm::vec2 size = PixelSize();
    const float tanHalf = std::tan(glm::radians(FieldOfView) * 0.5f);
    // On a width of 1000, pixel 0 gives -1, 500 gives 0 and 1000 gives 1.
    const float nx = size.x > 0 ? pixel.x / size.x * 2 - 1 : 0;
    const float ny = size.y > 0 ? pixel.y / size.y * 2 - 1 : 0;
    const glm::vec3 local = glm::normalize(glm::vec3(nx * tanHalf * Aspect(), ny * tanHalf, 1));
    const Transform& t = GetTransform();
    const glm::vec3 dir = t.Rotation() * local;
    // Start on the near plane, as a tap on the glass would.
    const float toNear = NearClipPlane / local.z;
    return {t.Position() + dir * toNear, dir};
}

glm::vec3 Camera::WorldToScreenPoint(glm::vec3 world) const {
    const glm::vec4 view = ViewMatrix() * glm::vec4(world, 1);
    const glm::vec4 clip = ProjectionMatrix() * view;
    const glm::vec2 size = PixelSize();
    // For this projection w equals the view depth, so a point in the camera's own plane has no
    // finite pixel and gets the screen's centre.
    if (std::abs(clip.w) < 1e-12f) return {size * 0.5f, view.z};
    const glm::vec2 ndc = glm::vec2(clip) / clip.w;
    return {(ndc.x + 1) * 0.5f * size.x, (ndc.y + 1) * 0.5f * size.y, view.z};
}

Camera* Camera::Main(const World& world) {
    GameObject* o = world.FindWithTag("MainCamera");
    if (!o || !o->ActiveInHierarchy()) return nullptr;
    auto* c = o->GetComponent<Camera>();
    return c && c->Enabled() ? c : nullptr;
}

}  // namespace tommerly::engine
