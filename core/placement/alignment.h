#pragma once

#include <vector>

#include "core/placement/fit.h"
#include "core/placement/p3.h"
#include "core/placement/placement_error.h"

namespace tommerly::core {

// Fits the model to points marked in the world: a least-squares turn about y with a free shift. With two
// points the fit passes through their midpoint exactly.
class Alignment {
  public:
    // Point i of `model` pairs with point i of `world`. Throws std::invalid_argument
    // "need at least two matching points" when the counts differ or are below two.
    static Fit Solve(const std::vector<P3>& model, const std::vector<P3>& world);

    // `tapSigmaM` is the standard deviation of one tapped point. Throws std::invalid_argument
    // "baseline must be positive" when `baselineM` is not above 0.
    static PlacementError ExpectedError(double tapSigmaM, double baselineM, double distanceM);

  private:
    static P3 Centroid(const std::vector<P3>& points);
};

}  // namespace tommerly::core
