#pragma once

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace tommerly::engine {

// A position and a rotation: where a tracked thing is and which way it faces.
struct Pose {
    glm::vec3 Position{0};
    glm::quat Rotation{1, 0, 0, 0};

    glm::vec3 Forward() const { return Rotation * glm::vec3(0, 0, 1); }
    glm::vec3 Up() const { return Rotation * glm::vec3(0, 1, 0); }

    // A point given in this pose's own axes, in the space the pose is given in.
    glm::vec3 Apply(glm::vec3 local) const { return Position + Rotation * local; }
    glm::vec3 ApplyDirection(glm::vec3 local) const { return Rotation * local; }
    // `local` given relative to this pose, in the space this pose is given in.
    Pose Compose(const Pose& local) const {
        return {Position + Rotation * local.Position, glm::normalize(Rotation * local.Rotation)};
    }
    Pose Inverse() const {
        const glm::quat inv = glm::inverse(Rotation);
        return {inv * -Position, inv};
    }
};

}  // namespace tommerly::engine
