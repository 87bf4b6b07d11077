/*
 * Rounds a double by scaling it and weighing the fraction above its floor.
 */
#include "core/common/round_half_even.h"

#include <cmath>

namespace tommerly::core {

double RoundHalfEven(double v, int digits) {
    const double scale = std::pow(10.0, digits);
    const double scaled = v * scale;
    const double down = std::floor(scaled);
    const double rest = scaled - down;
    double r;
    if (rest > 0.5) {
        r = down + 1;
    } else if (rest < 0.5) {
        r = down;
    } else {
        // An exact half: 2.5 has the even floor 2 and stays there, while -2.5 has the odd floor -3
        // and goes to -2.
        r = std::fmod(down, 2) == 0 ? down : down + 1;
    }
    return r / scale;
}

}  // namespace tommerly::core
