/*
 * Lays one roof side as rows of equal pitch from eave to ridge, stepping along a unit vector up
 * the slope and giving the slabs their thickness along the unit normal.
 */
#include "tools/house_gen/roof_surface.h"

namespace tommerly::house_gen {

namespace {
constexpr double kHalfJointMm = 0.25;
}

double RoofSurface::SlopeLengthMm(const RoofShape& roof) {
    return (roof.RidgeZ() + roof.EaveOverhangMm) / RoofShape::Cos();
}

std::vector<Block> RoofSurface::Blocks(const RoofShape& roof, bool north) {
    const double s = RoofShape::Slope();
    const double c = RoofShape::Cos();
    const double side = north ? 1.0 : -1.0;
    const double eaveZ = north ? -roof.EaveOverhangMm : roof.SpanMm + roof.EaveOverhangMm;
    const glm::dvec3 eave{-roof.GableOverhangMm, roof.RoofUnderside(eaveZ), eaveZ};
    const glm::dvec3 upSlope{0, s * c, side * c};
    const glm::dvec3 up{0, c, -side * s * c};
    const glm::dvec3 along{LengthMm(roof), 0, 0};
    const double length = SlopeLengthMm(roof);
    const int rows = RowsPerSide;
    const double pitch = length / rows;

    std::vector<Block> blocks;
    for (int k = 0; k < rows; ++k) {
        // Inner edges give up 0.25 mm, which leaves a 0.5 mm joint between neighbouring rows,
        // while the outermost edges stay put so the rows together still span the full slope
        // length.
        const double t0 = k * pitch + (k == 0 ? 0 : kHalfJointMm);
        const double t1 = k + 1 == rows ? length : (k + 1) * pitch - kHalfJointMm;
        blocks.push_back(Block::Frame(eave + t0 * upSlope, along, (t1 - t0) * upSlope, ThicknessMm * up));
    }
    return blocks;
}

}  // namespace tommerly::house_gen
