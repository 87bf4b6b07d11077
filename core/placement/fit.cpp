/*
 * Turns a point about the model origin before shifting it, so Translation must be worked out for
 * already turned points.
 */
#include "core/placement/fit.h"

#include <cmath>

namespace tommerly::core {

P3 Fit::Apply(const P3& p) const {
    const double c = std::cos(YawRad);
    const double s = std::sin(YawRad);
    return {Translation.X() + p.X() * c + p.Z() * s, p.Y() + Translation.Y(),
            p.Z() * c - p.X() * s + Translation.Z()};
}

}  // namespace tommerly::core
