#pragma once

#include "core/placement/p3.h"

namespace tommerly::core {

// How the first two points set on site miss the two model corners they stand for, told by the one thing a
// person can put right by walking: the distance between them. Points closer together than the corners mean
// the second one was set short of its corner (or at a nearer one); farther apart, past it. When the distances
// agree, what is left is their difference in height.
struct PointSpread {
    enum class Miss { TooClose, TooFar, DistanceAgrees };

    // Distances within this of each other agree: half of what a fit may miss by before it is refused.
    static constexpr double AgreeWithinM = 0.05;

    double ModelM = 0;       // between the two model corners
    double MeasuredM = 0;    // between the two points set
    double HeightMissM = 0;  // the points' rise from first to second less the corners' rise
    Miss Way = Miss::DistanceAgrees;

    static PointSpread Of(const P3& modelFirst, const P3& modelSecond, const P3& worldFirst,
                          const P3& worldSecond);
};

}  // namespace tommerly::core
