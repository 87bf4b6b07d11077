#pragma once

#include <optional>

#include "core/checking/delta.h"
#include "core/checking/tol.h"

namespace tommerly::core {

// Grades a measured dimension against the specified one.
class Check {
  public:
    // `tol` may be null (graded Unknown). Without `gaugeLengthMm` the row's own gauge length applies, so the
    // allowed deviation is the row's PlusMinusMm; a gauge length that scales it to 0 or below is ignored.
    static Delta Evaluate(double specifiedMm, double measuredMm, const Tol* tol,
                          std::optional<double> gaugeLengthMm = std::nullopt);
};

}  // namespace tommerly::core
