/*
 * Turns a mesh's single-precision local bounds and its node translation into a millimetre box.
 * Bounds are widened to double before the sum, so a large translation does not swallow their small
 * digits.
 */
#include "tools/house_gen/mesh_extent.h"

namespace tommerly::house_gen {

MeshExtent MeshExtent::From(const glm::dvec3& translationUnits, const glm::vec3& lo, const glm::vec3& hi) {
    MeshExtent e;
    for (int a = 0; a < 3; ++a) {
        const double l = lo[a];
        const double h = hi[a];
        e.MinMm[a] = (translationUnits[a] + l) * FileUnitsToMm;
        e.MaxMm[a] = (translationUnits[a] + h) * FileUnitsToMm;
        e.CentreMm[a] = (translationUnits[a] + (l + h) * 0.5) * FileUnitsToMm;
        e.DimsMm[a] = (h - l) * FileUnitsToMm;
    }
    return e;
}

}  // namespace tommerly::house_gen
