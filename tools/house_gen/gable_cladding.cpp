#include "tools/house_gen/gable_cladding.h"

#include <algorithm>
#include <cmath>

namespace tommerly::house_gen {

namespace {
constexpr double kHalfJointMm = 0.25;
constexpr double kSheathingMm = 12;
constexpr double kBattenMm = 23;
constexpr double kBattenWidthMm = 48;
constexpr double kCladdingMm = 19;
constexpr double kBoardMm = 148;
constexpr double kSheetMm = 1200;
constexpr double kNarrowestBoardMm = 150;  // the apex above the last board is left to the barge boards
}  // namespace

std::vector<Block> GableCladding::Blocks(const RoofShape& roof, double faceX, double outward) {
    // x of a layer from `w0` to `w1` mm outside the chords, each pulled in by the joint.
    auto layer = [&](double w0, double w1, double& x0, double& x1) {
        const double a = faceX + outward * (w0 + kHalfJointMm);
        const double b = faceX + outward * (w1 - kHalfJointMm);
        x0 = std::min(a, b);
        x1 = std::max(a, b);
    };
    const double span = roof.SpanMm;
    const double ridge = roof.RidgeZ();
    const double bottom = roof.WallTopMm;
    std::vector<Block> blocks;
    double x0 = 0;
    double x1 = 0;

    // Sheets 1200 wide from the north corner, split at the ridge.
    layer(0, kSheathingMm, x0, x1);
    std::vector<double> cuts;
    for (double z = 0; z < span; z += kSheetMm)
        cuts.push_back(z);
    cuts.push_back(ridge);
    cuts.push_back(span);
    std::sort(cuts.begin(), cuts.end());
    cuts.erase(std::unique(cuts.begin(), cuts.end()), cuts.end());
    for (size_t i = 0; i + 1 < cuts.size(); ++i) {
        const double z0 = cuts[i] + (i == 0 ? 0 : kHalfJointMm);
        const double z1 = cuts[i + 1] - (i + 2 == cuts.size() ? 0 : kHalfJointMm);
        blocks.push_back(Piece(roof, x0, x1, z0, z1, bottom));
    }

    // Standing battens at both corners and every 600 between, none across the ridge.
    layer(kSheathingMm, kSheathingMm + kBattenMm, x0, x1);
    std::vector<double> battens = {0};
    for (double z = 300; z + kBattenWidthMm < span; z += 600)
        battens.push_back(z - kBattenWidthMm / 2);
    battens.push_back(span - kBattenWidthMm);
    for (double z : battens)
        blocks.push_back(Piece(roof, x0, x1, z, z + kBattenWidthMm, bottom));

    // Horizontal boards: full length up to the eaves line, then shortening towards the apex.
    layer(kSheathingMm + kBattenMm, kSheathingMm + kBattenMm + kCladdingMm, x0, x1);
    const double eaves = roof.RoofUnderside(0);
    const double last = roof.RoofUnderside(ridge - kNarrowestBoardMm / 2);
    std::vector<double> rows = {bottom};
    const int below = static_cast<int>(std::ceil((eaves - bottom) / kBoardMm - 1e-9));
    for (int k = 1; k <= below; ++k)
        rows.push_back(bottom + (eaves - bottom) * k / below);
    const int above = static_cast<int>(std::ceil((last - eaves) / kBoardMm - 1e-9));
    for (int k = 1; k <= above; ++k)
        rows.push_back(eaves + (last - eaves) * k / above);
    for (size_t k = 0; k + 1 < rows.size(); ++k) {
        const double y0 = rows[k] + (k == 0 ? 0 : kHalfJointMm);
        const double y1 = rows[k + 1] - kHalfJointMm;
        blocks.push_back(Row(roof, x0, x1, y0, y1));
    }
    return blocks;
}

Block GableCladding::Piece(const RoofShape& roof, double x0, double x1, double z0, double z1, double bottom) {
    std::array<glm::dvec3, 8> c;
    for (int i = 0; i < 8; ++i) {
        const double x = (i & 1) ? x1 : x0;
        const double z = (i & 2) ? z1 : z0;
        const double y = (i & 4) ? roof.RoofUnderside(z) : bottom;
        c[i] = {x, y, z};
    }
    return Block::FromCorners(c);
}

Block GableCladding::Row(const RoofShape& roof, double x0, double x1, double y0, double y1) {
    // Ends cut along the roof slope where the board runs up under it.
    auto ends = [&](double y, double& za, double& zb) {
        const double inset = std::max(0.0, (y - roof.RoofUnderside(0)) / RoofShape::Slope());
        za = inset;
        zb = roof.SpanMm - inset;
    };
    std::array<glm::dvec3, 8> c;
    for (int i = 0; i < 8; ++i) {
        const double x = (i & 1) ? x1 : x0;
        const double y = (i & 4) ? y1 : y0;
        double za = 0;
        double zb = 0;
        ends(y, za, zb);
        c[i] = {x, y, (i & 2) ? zb : za};
    }
    return Block::FromCorners(c);
}

}  // namespace tommerly::house_gen
