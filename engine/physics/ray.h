/*
 * A ray from an origin, with distances counted in lengths of its direction.
 */
#pragma once

#include <glm/glm.hpp>

namespace tommerly::engine {

struct Ray {
    glm::vec3 Origin{0};
    glm::vec3 Direction{0, 0, 1};  // unit length
    glm::vec3 GetPoint(float distance) const { return Origin + Direction * distance; }
};

}  // namespace tommerly::engine
