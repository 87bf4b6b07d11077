/*
 * Fits an axis-aligned box around a transformed one.
 */
#include "engine/render/bounds.h"

#include <cmath>

namespace tommerly::engine {

Bounds Bounds::Transformed(const glm::mat4& m) const {
    const glm::vec3 c = glm::vec3(m * glm::vec4(Center, 1));
    glm::vec3 e(0);
    // Absolute values make the three contributions add up, so a rotation cannot cancel extent.
    for (int axis = 0; axis < 3; ++axis)
        for (int k = 0; k < 3; ++k)
            e[axis] += std::abs(m[k][axis]) * Extents[k];
    return {c, e};
}

}  // namespace tommerly::engine
