#include "core/placement/point_spread.h"

#include <cmath>

namespace tommerly::core {

PointSpread PointSpread::Of(const P3& modelFirst, const P3& modelSecond, const P3& worldFirst,
                            const P3& worldSecond) {
    PointSpread s;
    s.ModelM = (modelSecond - modelFirst).Length();
    s.MeasuredM = (worldSecond - worldFirst).Length();
    s.HeightMissM = (worldSecond.Y() - worldFirst.Y()) - (modelSecond.Y() - modelFirst.Y());
    const double shortBy = s.ModelM - s.MeasuredM;
    if (std::abs(shortBy) <= AgreeWithinM)
        s.Way = Miss::DistanceAgrees;
    else
        s.Way = shortBy > 0 ? Miss::TooClose : Miss::TooFar;
    return s;
}

}  // namespace tommerly::core
