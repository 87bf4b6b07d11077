/*
 * Builds a window or door as a list of boxes laid out in frame-local coordinates, which a lambda
 * shifts into panel coordinates and PanelFrame::Box turns into file space. Both families share two
 * jambs and a head. A door then adds an optional threshold and one leaf and returns early, while a
 * window adds a bottom member and four sash members per light.
 */
#include "tools/house_gen/opening_unit.h"

namespace tommerly::house_gen {

namespace {
constexpr double kWideWindowMm = 1500;  // wider windows get a mullion and two sashes
constexpr double kMullionMm = 90;
constexpr double kSashMemberMm = 56;
constexpr double kSashDepthMm = 56;
constexpr double kSashSetBackMm = 20;  // sash face behind the frame's outer face
constexpr double kSashGapMm = 5;
constexpr double kThresholdMm = 20;
constexpr double kLeafMm = 40;
constexpr double kLeafGapMm = 3;
}  // namespace

std::vector<Block> OpeningUnit::Blocks(const OpeningPlan& plan, const PanelFrame& frame, double outerW,
                                       double depthMm, bool threshold) {
    const double w = plan.WidthMm;
    const double h = plan.HeightMm;
    const double d = depthMm;
    const double u0 = plan.CentreMm - w / 2;
    const double v0 = plan.SillMm;
    const double w0 = outerW - d;
    const double m = FrameMemberMm;
    std::vector<Block> blocks;
    // a across the frame from its left side, b up from its underside, c from its inner face outwards.
    auto box = [&](double a0, double a1, double b0, double b1, double c0, double c1) {
        blocks.push_back(frame.Box(u0 + a0, u0 + a1, v0 + b0, v0 + b1, w0 + c0, w0 + c1));
    };

    // The jambs take the full height and the head fits between them, so the boxes touch without
    // overlapping.
    box(0, m, 0, h, 0, d);
    box(w - m, w, 0, h, 0, d);
    box(m, w - m, h - m, h, 0, d);
    if (plan.Family == OpeningFamily::Door) {
        // The leaf starts 8 mm above the underside, or 28 mm when a threshold lies beneath it.
        double leafBottom = kLeafGapMm + 5;
        if (threshold) {
            box(m, w - m, 0, kThresholdMm, 0, d);
            leafBottom += kThresholdMm;
        }
        box(m + kLeafGapMm, w - m - kLeafGapMm, leafBottom, h - m - kLeafGapMm, d / 2 - kLeafMm / 2,
            d / 2 + kLeafMm / 2);
        return blocks;
    }

    box(m, w - m, 0, m, 0, d);
    std::vector<std::pair<double, double>> lights;
    // A width of exactly 1500 stays one light; 1800 gives lights from 45 to 855 and from 945 to
    // 1755.
    if (w > kWideWindowMm) {
        box(w / 2 - kMullionMm / 2, w / 2 + kMullionMm / 2, m, h - m, 0, d);
        lights = {{m, w / 2 - kMullionMm / 2}, {w / 2 + kMullionMm / 2, w - m}};
    } else {
        lights = {{m, w - m}};
    }
    // At a depth of 115 the sash runs from 39 to 95, measured from the inner face.
    const double c1 = d - kSashSetBackMm;
    const double c0 = c1 - kSashDepthMm;
    const double s = kSashMemberMm;
    for (const auto& [l0, l1] : lights) {
        const double a0 = l0 + kSashGapMm;
        const double a1 = l1 - kSashGapMm;
        const double b0 = m + kSashGapMm;
        const double b1 = h - m - kSashGapMm;
        box(a0, a0 + s, b0, b1, c0, c1);
        box(a1 - s, a1, b0, b1, c0, c1);
        box(a0 + s, a1 - s, b0, b0 + s, c0, c1);
        box(a0 + s, a1 - s, b1 - s, b1, c0, c1);
    }
    return blocks;
}

}  // namespace tommerly::house_gen
