#include "core/placement/p3.h"

#include <fmt/format.h>

#include <cmath>

namespace tommerly::core {

double P3::Length() const {
    return std::sqrt(_x * _x + _y * _y + _z * _z);
}

std::string P3::Text() const {
    return fmt::format("({:.3f}, {:.3f}, {:.3f})", _x, _y, _z);
}

}  // namespace tommerly::core
