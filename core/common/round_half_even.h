#pragma once

namespace tommerly::core {

// `v` rounded to `digits` decimals the way a calculator on doubles does it: scaled by 10^digits, rounded to
// a whole number with an exact half going to the even neighbour, scaled back. The half is judged on the
// scaled double, so 0.05 × 10 (exactly 0.5) goes to 0; the floating-point rounding mode plays no part.
double RoundHalfEven(double v, int digits);

}  // namespace tommerly::core
