#include "tools/house_gen/roof_truss.h"

#include <glm/geometric.hpp>
#include <glm/vec2.hpp>

namespace tommerly::house_gen {

namespace {
// Half the joint at the ridge, where the two top chords meet.
constexpr double kHalfJointMm = 0.25;
// Webs that meet at one panel point are set this far apart along the chord so they do not overlap.
constexpr double kWebOffsetMm = 60;
}  // namespace

std::vector<Block> RoofTruss::Members(const RoofShape& roof, double x0) {
    const double w = roof.ChordWidthMm;
    const double span = roof.SpanMm;
    const double yt = roof.WallTopMm;
    const double s = RoofShape::Slope();
    const double run = roof.RidgeZ() + roof.EaveOverhangMm - kHalfJointMm;
    const glm::dvec3 across{w, 0, 0};
    const glm::dvec3 plumb{0, roof.ChordPlumbDepth(), 0};

    std::vector<Block> blocks;
    blocks.push_back(Block::Box({x0, yt, 0}, {x0 + w, yt + roof.ChordDepthMm, span}));
    const double north = -roof.EaveOverhangMm;
    const double south = span + roof.EaveOverhangMm;
    blocks.push_back(Block::Frame({x0, roof.ChordUnderside(north), north}, across, plumb, {0, run * s, run}));
    blocks.push_back(
        Block::Frame({x0, roof.ChordUnderside(south), south}, across, plumb, {0, run * s, -run}));

    const double xMid = x0 + w / 2;
    const double third = span / 3;
    const double ridge = roof.RidgeZ();
    blocks.push_back(Web(roof, xMid, third - kWebOffsetMm, span / 4));
    blocks.push_back(Web(roof, xMid, third + kWebOffsetMm, ridge - kWebOffsetMm));
    blocks.push_back(Web(roof, xMid, span - third - kWebOffsetMm, ridge + kWebOffsetMm));
    blocks.push_back(Web(roof, xMid, span - third + kWebOffsetMm, span * 3 / 4));
    return blocks;
}

Block RoofTruss::Web(const RoofShape& roof, double xMid, double bottomZ, double topZ) {
    // Work in the truss plane: x of the 2-vector is file z, y is file y.
    const double s = RoofShape::Slope();
    const double yt = roof.WallTopMm;
    const double chordTop = yt + roof.ChordDepthMm;
    const glm::dvec2 from{bottomZ, yt + roof.ChordDepthMm / 2};
    const glm::dvec2 to{topZ, roof.ChordUnderside(topZ) + roof.ChordPlumbDepth() / 2};
    const glm::dvec2 d = glm::normalize(to - from);
    const glm::dvec2 e{-d.y, d.x};
    // The top cut follows the underside of the top chord on the web's side of the ridge: y = a + sigma·z·s.
    const bool northSide = topZ < roof.RidgeZ();
    const double sigma = northSide ? 1.0 : -1.0;
    const double a = northSide ? chordTop : chordTop + roof.SpanMm * s;

    glm::dvec2 end[2][2];  // [side][bottom, top]
    for (int side = 0; side < 2; ++side) {
        const glm::dvec2 q = from + (side == 0 ? -0.5 : 0.5) * WebWidthMm * e;
        const double tBottom = (chordTop - q.y) / d.y;
        const double tTop = (a + sigma * q.x * s - q.y) / (d.y - sigma * d.x * s);
        end[side][0] = q + tBottom * d;
        end[side][1] = q + tTop * d;
    }
    std::array<glm::dvec3, 8> c;
    for (int i = 0; i < 8; ++i) {
        const double x = xMid + ((i & 1) ? 0.5 : -0.5) * WebThicknessMm;
        const glm::dvec2 p = end[(i >> 1) & 1][(i >> 2) & 1];
        c[i] = {x, p.y, p.x};
    }
    return Block::FromCorners(c);
}

}  // namespace tommerly::house_gen
