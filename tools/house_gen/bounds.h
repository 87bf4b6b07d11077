#pragma once

#include <limits>

#include <glm/common.hpp>
#include <glm/vec3.hpp>

namespace tommerly::house_gen {

// An axis-aligned box in millimetres; empty until the first point is added.
struct Bounds {
    glm::dvec3 Lo{std::numeric_limits<double>::max()};
    glm::dvec3 Hi{std::numeric_limits<double>::lowest()};

    void Add(const glm::dvec3& p) {
        Lo = glm::min(Lo, p);
        Hi = glm::max(Hi, p);
    }
    bool Empty() const { return Lo.x > Hi.x; }
    glm::dvec3 Centre() const { return (Lo + Hi) * 0.5; }
    glm::dvec3 Size() const { return Hi - Lo; }
};

}  // namespace tommerly::house_gen
