/*
 * Builds hexahedral pieces from eight corners and moves or shrinks them in place. The factories
 * fix the corner order and whether a piece counts as axis-aligned. Extent and Translate work on
 * any piece, while InsetWithin accepts only those made by Box.
 */
#include "tools/house_gen/block.h"

#include <stdexcept>

#include <fmt/format.h>

namespace tommerly::house_gen {

Block Block::Box(const glm::dvec3& lo, const glm::dvec3& hi) {
    if (!(lo.x < hi.x && lo.y < hi.y && lo.z < hi.z)) {
        throw std::invalid_argument(fmt::format("Block::Box(): empty box from ({}, {}, {}) to ({}, {}, {})",
                                                lo.x, lo.y, lo.z, hi.x, hi.y, hi.z));
    }
    std::array<glm::dvec3, 8> c;
    for (int i = 0; i < 8; ++i) {
        // The bits of i pick the side per axis: i = 5 (binary 101) gives hi.x, lo.y, hi.z.
        c[i] = {(i & 1) ? hi.x : lo.x, (i & 2) ? hi.y : lo.y, (i & 4) ? hi.z : lo.z};
    }
    return Block(c, true);
}

Block Block::Frame(const glm::dvec3& origin, const glm::dvec3& a, const glm::dvec3& b, const glm::dvec3& c) {
    std::array<glm::dvec3, 8> corners;
    for (int i = 0; i < 8; ++i) {
        corners[i] = origin + ((i & 1) ? a : glm::dvec3(0)) + ((i & 2) ? b : glm::dvec3(0)) +
                     ((i & 4) ? c : glm::dvec3(0));
    }
    return Block(corners, false);
}

Block Block::FromCorners(const std::array<glm::dvec3, 8>& corners) {
    return Block(corners, false);
}

Bounds Block::Extent() const {
    Bounds b;
    for (const auto& p : _corners)
        b.Add(p);
    return b;
}

void Block::InsetWithin(const Bounds& outer, double byMm) {
    if (!_axisAligned) throw std::logic_error("Block::InsetWithin(): only boxes can be inset");
    constexpr double kOnBoundary = 1e-6;
    glm::dvec3 lo = _corners[0];
    glm::dvec3 hi = _corners[7];
    for (int a = 0; a < 3; ++a) {
        // A face within 1e-6 mm of the outline stays put, so rounding cannot shift the element's
        // outer size. With outer 0 to 1000 and 0.25, a box from 0 to 48 becomes 0 to 47.75. The
        // result goes back through Box, which throws if the inset leaves nothing.
        if (lo[a] > outer.Lo[a] + kOnBoundary) lo[a] += byMm;
        if (hi[a] < outer.Hi[a] - kOnBoundary) hi[a] -= byMm;
    }
    *this = Box(lo, hi);
}

void Block::Translate(const glm::dvec3& by) {
    for (auto& p : _corners)
        p += by;
}

}  // namespace tommerly::house_gen
