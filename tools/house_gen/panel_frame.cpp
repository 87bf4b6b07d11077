/*
 * Maps panel coordinates to file space. Along or Outward may point down an axis, so Box sorts the
 * two mapped corners per component before building the block.
 */
#include "tools/house_gen/panel_frame.h"

#include <glm/common.hpp>

namespace tommerly::house_gen {

glm::dvec3 PanelFrame::At(double u, double v, double w) const {
    return Origin + u * Along + glm::dvec3(0, v, 0) + (w - ThicknessMm) * Outward;
}

Block PanelFrame::Box(double u0, double u1, double v0, double v1, double w0, double w1) const {
    const glm::dvec3 a = At(u0, v0, w0);
    const glm::dvec3 b = At(u1, v1, w1);
    return Block::Box(glm::min(a, b), glm::max(a, b));
}

}  // namespace tommerly::house_gen
