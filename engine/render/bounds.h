#pragma once

#include <glm/glm.hpp>

namespace tommerly::engine {

// An axis-aligned box given by its centre and half-size.
struct Bounds {
    glm::vec3 Center{0};
    glm::vec3 Extents{0};

    static Bounds FromMinMax(glm::vec3 lo, glm::vec3 hi) { return {(lo + hi) * 0.5f, (hi - lo) * 0.5f}; }
    glm::vec3 Min() const { return Center - Extents; }
    glm::vec3 Max() const { return Center + Extents; }
    glm::vec3 Size() const { return Extents * 2.0f; }
    void Encapsulate(glm::vec3 p) { *this = FromMinMax(glm::min(Min(), p), glm::max(Max(), p)); }
    void Encapsulate(const Bounds& b) {
        *this = FromMinMax(glm::min(Min(), b.Min()), glm::max(Max(), b.Max()));
    }
    bool Contains(glm::vec3 p) const {
        return glm::all(glm::lessThanEqual(Min(), p)) && glm::all(glm::lessThanEqual(p, Max()));
    }
    // The axis-aligned box around this box carried through `m`.
    Bounds Transformed(const glm::mat4& m) const;
};

}  // namespace tommerly::engine
