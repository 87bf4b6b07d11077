#pragma once

#include <compare>
#include <concepts>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tommerly::core {

__extension__ typedef __int128 Int128;
__extension__ typedef unsigned __int128 UInt128;

enum class MidpointRounding { ToEven, AwayFromZero };

// An exact decimal number for money: a signed integer coefficient below 2^96 and a scale of 0..28 decimals,
// so 349.50 is 34950 at scale 2. Sums, differences and products are exact while they fit; a product that
// needs more than 28 decimals is rounded there (ties to even). Equality and ordering compare values, so
// 1.5 == 1.50, while `ToString` keeps the scale.
class Decimal {
  public:
    static constexpr int MaxScale = 28;

    constexpr Decimal() = default;
    // Whole numbers convert implicitly: a price of 50 000 kr is simply 50000.
    template <std::integral T>
    requires(!std::same_as<T, bool>) Decimal(T whole)
        : _coefficient(static_cast<Int128>(whole)) {}  // NOLINT(google-explicit-constructor)

    // `coefficient` × 10^-`scale`; throws std::overflow_error when it does not fit.
    static Decimal FromScaled(Int128 coefficient, int scale);
    // The double rounded to 15 significant digits, trailing zeros dropped (0.1 → 0.1, 349.5 → 349.5).
    // Throws std::overflow_error for NaN, infinities and magnitudes of 2^96 and above.
    static Decimal FromDouble(double v);
    // Invariant text: optional sign, digits, optional "." and digits. No exponent, no white space. Any number
    // of digits is read; decimals beyond what fits are rounded at the 28th place or sooner (ties to even,
    // judged on every digit given). Absent when the value is out of range.
    static std::optional<Decimal> Parse(std::string_view text);

    Int128 Coefficient() const { return _coefficient; }
    int Scale() const { return _scale; }
    bool IsZero() const { return _coefficient == 0; }
    bool IsNegative() const { return _coefficient < 0; }

    // The nearest double.
    double ToDouble() const;
    // Invariant text with every decimal of the scale: "349.50", "-2", "0.125".
    std::string ToString() const;

    Decimal Round(int decimals, MidpointRounding mode) const;
    // Whole kroner, halves away from zero: the rounding of every computed amount.
    Decimal RoundWhole() const { return Round(0, MidpointRounding::AwayFromZero); }
    // The integer part as a 64-bit integer (truncated toward zero); throws std::overflow_error when too big.
    int64_t ToInt64() const;

    Decimal operator-() const;
    Decimal operator+(const Decimal& o) const;
    Decimal operator-(const Decimal& o) const { return *this + (-o); }
    Decimal operator*(const Decimal& o) const;
    // Rounded at 28 decimals (ties to even) when not exact; throws std::domain_error for a zero divisor.
    Decimal operator/(const Decimal& o) const;
    Decimal& operator+=(const Decimal& o) { return *this = *this + o; }
    Decimal& operator-=(const Decimal& o) { return *this = *this - o; }
    Decimal& operator*=(const Decimal& o) { return *this = *this * o; }

    bool operator==(const Decimal& o) const { return (*this <=> o) == 0; }
    std::strong_ordering operator<=>(const Decimal& o) const;

  private:
    Decimal(Int128 coefficient, int scale) : _coefficient(coefficient), _scale(scale) {}

    Int128 _coefficient = 0;
    int _scale = 0;
};

}  // namespace tommerly::core
