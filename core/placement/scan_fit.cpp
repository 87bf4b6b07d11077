#include "core/placement/scan_fit.h"

#include <cmath>

namespace tommerly::core {

double ScanFit::SigmaMAt(const P3& modelPoint) const {
    // How the point moves in the world with the turn and the shift: the turn moves it about the origin of
    // the model's axes, as the pose applies it.
    const double c = std::cos(Pose.YawRad), s = std::sin(Pose.YawRad);
    const double x = modelPoint.X(), z = modelPoint.Z();
    // d(world x, world z) / d(turn, shift x, shift z)
    const double j[2][3] = {{-x * s + z * c, 1, 0}, {-z * s - x * c, 0, 1}};
    double plan = 0;
    for (int r = 0; r < 2; ++r)
        for (int a = 0; a < 3; ++a)
            for (int b = 0; b < 3; ++b)
                plan += j[r][a] * PlanCovariance[static_cast<size_t>(a * 3 + b)] * j[r][b];
    const P3 lever = modelPoint - PivotModel;
    const double reach = lever.Length();
    // The tracker at the scan's end against its mean over the walk: a random walk's end stands about
    // √(length / 3) steps from its mean, in each of the two plan directions and in the turn.
    const double walk = std::max(WalkedM, 0.0) / 3;
    // The wander between the walk's ends, which saw the faces the scale is read between, reads as a scale
    // over the house's width.
    const double scaleDrift =
        SpanM > 0 ? DriftPerRootM * DriftPerRootM * std::max(WalkedM, 0.0) / (SpanM * SpanM) : 0;
    const double drift = 2 * DriftPerRootM * DriftPerRootM * walk +
                         (DriftYawRadPerRootM * DriftYawRadPerRootM * walk + scaleDrift) * reach * reach;
    const double spread = plan + HeightSigmaM * HeightSigmaM + MisfitM * MisfitM + 2 * LeanM * LeanM +
                          ScaleSigma * ScaleSigma * reach * reach + drift;
    return std::sqrt(std::max(spread, 0.0));
}

double ScanFit::ErrorMAt(const P3& modelPoint) const {
    // Twice the spread is about the 95th percentile of the error's length whether it spreads in one, two or
    // three directions (1.96, 1.73 and 1.61 times). A tracker that is off in scale leaves the rigid model
    // off by that share from where it is pinned, the middle of the house: the fit measured the share, so it
    // is added whole.
    return 2 * SigmaMAt(modelPoint) + std::abs(ScaleShare) * (modelPoint - PivotModel).Length();
}

}  // namespace tommerly::core
