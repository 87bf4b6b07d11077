#include "engine/ar/webxr_axes.h"

#include <glm/gtc/quaternion.hpp>
#include <glm/gtc/type_ptr.hpp>

namespace tommerly::engine {

Pose WebXrAxes::PoseFromXr(const float* v) {
    // Mirroring z keeps a rotation's z part and turns its x and y parts round.
    return {{v[0], v[1], -v[2]}, glm::normalize(glm::quat(v[6], -v[3], -v[4], v[5]))};
}

void WebXrAxes::PoseToXr(const Pose& p, float* v) {
    v[0] = p.Position.x;
    v[1] = p.Position.y;
    v[2] = -p.Position.z;
    v[3] = -p.Rotation.x;
    v[4] = -p.Rotation.y;
    v[5] = p.Rotation.z;
    v[6] = p.Rotation.w;
}

glm::mat4 WebXrAxes::ProjectionFromXr(const float* m) {
    // The engine's view space is WebXR's with z mirrored: the projection takes the mirror first.
    glm::mat4 p = glm::make_mat4(m);
    p[2] = -p[2];
    return p;
}

}  // namespace tommerly::engine
