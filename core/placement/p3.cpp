/*
 * Measures a vector over all three axes and writes its coordinates as text in a fixed number of
 * decimals.
 */
#include "core/placement/p3.h"

#include <cmath>

#include "core/common/invariant_number.h"

namespace tommerly::core {

double P3::Length() const {
    return std::sqrt(_x * _x + _y * _y + _z * _z);
}

std::string P3::Text() const {
    return "(" + InvariantNumber::Fixed(_x, 3) + ", " + InvariantNumber::Fixed(_y, 3) + ", " +
           InvariantNumber::Fixed(_z, 3) + ")";
}

}  // namespace tommerly::core
