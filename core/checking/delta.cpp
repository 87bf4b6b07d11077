#include "core/checking/delta.h"

#include <cmath>

#include "core/common/invariant_number.h"
#include "core/common/nb_no_number.h"
#include "core/common/round_half_even.h"

namespace tommerly::core {

std::string Delta::Text() const {
    // The sign comes from the unrounded value, so −0.04 still reads as "−0 mm".
    std::string sign;
    if (_deviationMm > 0)
        sign = "+";
    else if (_deviationMm < 0)
        sign = "\u2212";
    const double magnitude = RoundHalfEven(std::fabs(_deviationMm), 1);
    return sign + NbNoNumber::WithDecimalComma(InvariantNumber::RoundTrip(magnitude)) + " mm";
}

}  // namespace tommerly::core
