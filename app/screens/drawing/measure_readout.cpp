/*
 * Takes the difference of the two points once and derives three lengths from it, each formatted
 * separately.
 */
#include "app/screens/drawing/measure_readout.h"

#include <cmath>

#include "core/common/invariant_number.h"

namespace tommerly::app {

std::string MeasureReadout::Text(glm::dvec3 a, glm::dvec3 b) {
    const glm::dvec3 d = b - a;
    const double total = glm::length(d) * 1000;
    // Y is up, so plan leaves it out: a difference of (3, 4, 0) gives 5000 in total, 3000 in plan
    // and 4000 in height.
    const double plan = std::sqrt(d.x * d.x + d.z * d.z) * 1000;
    const double height = std::fabs(d.y) * 1000;
    using core::InvariantNumber;
    return InvariantNumber::Fixed(total, 0) + " mm mellom hjørnene\ni plan " +
           InvariantNumber::Fixed(plan, 0) + " mm · høyde " + InvariantNumber::Fixed(height, 0) + " mm";
}

}  // namespace tommerly::app
