#pragma once

#include <string>

namespace tommerly::core {

// An immutable point or vector in metres, double precision; y is up.
class P3 {
  public:
    constexpr P3() = default;
    constexpr P3(double x, double y, double z) : _x(x), _y(y), _z(z) {}

    constexpr double X() const { return _x; }
    constexpr double Y() const { return _y; }
    constexpr double Z() const { return _z; }

    constexpr P3 operator+(const P3& o) const { return {_x + o._x, _y + o._y, _z + o._z}; }
    constexpr P3 operator-(const P3& o) const { return {_x - o._x, _y - o._y, _z - o._z}; }
    constexpr bool operator==(const P3&) const = default;

    double Length() const;
    // "(1.000, 0.500, -2.000)": three decimals each, culture-invariant.
    std::string Text() const;

  private:
    double _x = 0, _y = 0, _z = 0;
};

}  // namespace tommerly::core
