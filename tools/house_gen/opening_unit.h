#pragma once

#include "tools/house_gen/element_draft.h"
#include "tools/house_gen/panel_frame.h"
#include "tools/house_gen/wall_plan.h"

namespace tommerly::house_gen {

// A factory-made window or door as its own element: frame (karm), sashes or leaf. Its outline is exactly the
// stated width × height × depth, which is what the self-check and the on-site check measure against.
class OpeningUnit {
  public:
    static constexpr double FrameMemberMm = 45;
    static constexpr double ExteriorDepthMm = 115;

    // `outerW` is the panel w of the frame's outer face; the frame reaches `depthMm` inwards from there.
    static std::vector<Block> Blocks(const OpeningPlan& plan, const PanelFrame& frame, double outerW,
                                     double depthMm, bool threshold);
};

}  // namespace tommerly::house_gen
