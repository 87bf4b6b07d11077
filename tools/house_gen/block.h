#pragma once

#include <array>

#include <glm/vec3.hpp>

#include "tools/house_gen/bounds.h"

namespace tommerly::house_gen {

// One solid piece (a stud, a board, a sheet, a chord) as a hexahedron with planar faces, in millimetres.
// Corner i lies at bit 0 → far along the first edge, bit 1 → the second, bit 2 → the third, so opposite
// corners are 0 and 7 and each face is the four corners that share one bit value.
class Block {
  public:
    // An axis-aligned box; throws std::invalid_argument unless lo < hi on every axis.
    static Block Box(const glm::dvec3& lo, const glm::dvec3& hi);
    // The parallelepiped origin + i·a + j·b + k·c for i, j, k in {0, 1}.
    static Block Frame(const glm::dvec3& origin, const glm::dvec3& a, const glm::dvec3& b,
                       const glm::dvec3& c);
    // Any hexahedron in the corner order above, e.g. a board whose ends follow a roof slope.
    static Block FromCorners(const std::array<glm::dvec3, 8>& corners);

    const std::array<glm::dvec3, 8>& Corners() const { return _corners; }
    bool IsAxisAligned() const { return _axisAligned; }
    Bounds Extent() const;

    // Pulls every face of a box that lies inside `outer` (not on its boundary) in by `byMm`. Pieces that
    // touch end up 2·byMm apart, so no two of them share a corner vertex and each stays a separate piece.
    void InsetWithin(const Bounds& outer, double byMm);
    void Translate(const glm::dvec3& by);

  private:
    Block(const std::array<glm::dvec3, 8>& corners, bool axisAligned)
        : _corners(corners), _axisAligned(axisAligned) {}

    std::array<glm::dvec3, 8> _corners;
    bool _axisAligned;
};

}  // namespace tommerly::house_gen
