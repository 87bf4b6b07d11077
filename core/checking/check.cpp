#include "core/checking/check.h"

#include <cmath>

namespace tommerly::core {

Delta Check::Evaluate(double specifiedMm, double measuredMm, const Tol* tol,
                      std::optional<double> gaugeLengthMm) {
    if (!tol) return Delta(specifiedMm, measuredMm, 0, Grade::Unknown);
    const std::optional<double> gauge = gaugeLengthMm ? gaugeLengthMm : tol->OverMm;
    double allowed = tol->AllowedAt(gauge.value_or(0));
    if (!(allowed > 0)) allowed = tol->PlusMinusMm;
    const double d = std::fabs(measuredMm - specifiedMm);
    // Both bounds are inclusive: exactly the tolerance is Ok, exactly twice it is Warn.
    Grade grade = Grade::Bad;
    if (d <= allowed)
        grade = Grade::Ok;
    else if (d <= 2 * allowed)
        grade = Grade::Warn;
    return Delta(specifiedMm, measuredMm, allowed, grade);
}

}  // namespace tommerly::core
