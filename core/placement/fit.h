#pragma once

#include <numbers>
#include <vector>

#include "core/placement/p3.h"

namespace tommerly::core {

// A rigid placement: a turn about the vertical axis, then a shift. R(θ) takes (x, y, z) to
// (x·cos θ + z·sin θ, y, z·cos θ − x·sin θ), the scene's own sense of a rotation by θ about its up axis, so
// YawDeg can be applied to the model as it is.
struct Fit {
    double YawRad = 0;
    P3 Translation;
    std::vector<double> ResidualsM;  // per point pair: world point to fitted model point
    double ResidualRmsM = 0;
    double BaselineM = 0;    // the largest distance between any two model points
    double ScaleErrorM = 0;  // first two world points' distance minus the first two model points'

    double YawDeg() const { return YawRad * 180 / std::numbers::pi; }
    P3 Apply(const P3& p) const;
};

}  // namespace tommerly::core
