/*
 * Converts corner lifts and sideways offsets into angles in degrees, using negated comparisons so
 * that NaN also ends in 0.
 */
#include "core/placement/levelling.h"

#include <cmath>
#include <numbers>

namespace tommerly::core {

double Levelling::CornerLeverM(double widthM, double depthM) {
    if (!(widthM > 0) || !(depthM > 0)) return 0;  // NaN too
    // Width times depth over the diagonal: 3 by 4 gives 12 / 5 = 2.4.
    return widthM * depthM / std::sqrt(widthM * widthM + depthM * depthM);
}

double Levelling::CornerRiseDegrees(double widthM, double depthM, double riseM) {
    const double lever = CornerLeverM(widthM, depthM);
    if (!(lever > 0)) return 0;
    const double ratio = riseM / lever;
    // Keeps the ratio strictly inside the range of asin, for downward lifts too.
    if (!(ratio > -1 && ratio < 1)) return 0;
    return std::asin(ratio) * 180 / std::numbers::pi;
}

double Levelling::TurnDegreesForOffset(double lengthM, double offsetM) {
    if (!(lengthM > 0) || std::isnan(offsetM)) return 0;
    return std::atan2(offsetM, lengthM) * 180 / std::numbers::pi;
}

}  // namespace tommerly::core
