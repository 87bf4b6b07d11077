#pragma once

#include <array>

#include <glm/vec3.hpp>

namespace tommerly::house_gen {

// What the element list says of a mesh's bounding box, in file millimetres: the node's translation plus the
// mesh's own bounds, times 100 (one file unit is 100 mm). The writer and the verifier both go through here,
// so the record and the geometry cannot drift apart.
struct MeshExtent {
    static constexpr double FileUnitsToMm = 100.0;

    std::array<double, 3> MinMm{};
    std::array<double, 3> MaxMm{};
    std::array<double, 3> CentreMm{};
    std::array<double, 3> DimsMm{};

    static MeshExtent From(const glm::dvec3& translationUnits, const glm::vec3& lo, const glm::vec3& hi);
};

}  // namespace tommerly::house_gen
