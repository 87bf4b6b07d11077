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
    const double spread =
        plan + HeightSigmaM * HeightSigmaM + MisfitM * MisfitM + ScaleSigma * ScaleSigma * reach * reach;
    return std::sqrt(std::max(spread, 0.0));
}

double ScanFit::ErrorMAt(const P3& modelPoint) const {
    // A tracker that is off in scale is off from where the scan was matched, the same share every way.
    return 3 * SigmaMAt(modelPoint) + std::abs(ScaleShare) * (modelPoint - PivotModel).Length();
}

}  // namespace tommerly::core
