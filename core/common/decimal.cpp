#include "core/common/decimal.h"

#include <fmt/format.h>

#include <charconv>
#include <cmath>
#include <stdexcept>

#include "core/common/from_chars_double.h"

namespace tommerly::core {
namespace {

// Magnitudes stay below 2^96, as in the decimal type money code is used to.
constexpr UInt128 Limit = static_cast<UInt128>(1) << 96;

// Just enough 256-bit arithmetic for exact intermediates: a coefficient below 2^96 times another, or times
// 10^28, stays below 2^192.
struct U256 {
    uint64_t w[4] = {0, 0, 0, 0};  // little-endian limbs

    static U256 From(UInt128 v) {
        U256 r;
        r.w[0] = static_cast<uint64_t>(v);
        r.w[1] = static_cast<uint64_t>(v >> 64);
        return r;
    }
    bool FitsBelowLimit() const { return w[3] == 0 && w[2] == 0 && (w[1] >> 32) == 0; }
    UInt128 Low128() const { return (static_cast<UInt128>(w[1]) << 64) | w[0]; }
    bool IsZero() const { return (w[0] | w[1] | w[2] | w[3]) == 0; }

    // Overflow past 2^256 cannot happen for the operands used here.
    void MulSmall(uint64_t m) {
        UInt128 carry = 0;
        for (auto& limb : w) {
            const UInt128 t = static_cast<UInt128>(limb) * m + carry;
            limb = static_cast<uint64_t>(t);
            carry = t >> 64;
        }
    }
    // Divides in place and returns the remainder.
    uint64_t DivSmall(uint64_t d) {
        UInt128 rem = 0;
        for (int i = 3; i >= 0; --i) {
            const UInt128 cur = (rem << 64) | w[i];
            w[i] = static_cast<uint64_t>(cur / d);
            rem = cur % d;
        }
        return static_cast<uint64_t>(rem);
    }
    static U256 Mul(UInt128 a, UInt128 b) {
        const uint64_t a0 = static_cast<uint64_t>(a), a1 = static_cast<uint64_t>(a >> 64);
        const uint64_t b0 = static_cast<uint64_t>(b), b1 = static_cast<uint64_t>(b >> 64);
        U256 r;
        auto addAt = [&r](int i, UInt128 v) {
            while (v != 0 && i < 4) {
                const UInt128 t = static_cast<UInt128>(r.w[i]) + static_cast<uint64_t>(v);
                r.w[i] = static_cast<uint64_t>(t);
                v = (v >> 64) + (t >> 64);
                ++i;
            }
        };
        addAt(0, static_cast<UInt128>(a0) * b0);
        addAt(1, static_cast<UInt128>(a0) * b1);
        addAt(1, static_cast<UInt128>(a1) * b0);
        addAt(2, static_cast<UInt128>(a1) * b1);
        return r;
    }
    static int Compare(const U256& a, const U256& b) {
        for (int i = 3; i >= 0; --i) {
            if (a.w[i] != b.w[i]) return a.w[i] < b.w[i] ? -1 : 1;
        }
        return 0;
    }
    static U256 Add(const U256& a, const U256& b) {
        U256 r;
        UInt128 carry = 0;
        for (int i = 0; i < 4; ++i) {
            const UInt128 t = static_cast<UInt128>(a.w[i]) + b.w[i] + carry;
            r.w[i] = static_cast<uint64_t>(t);
            carry = t >> 64;
        }
        return r;
    }
    // a - b for a >= b.
    static U256 Sub(const U256& a, const U256& b) {
        U256 r;
        uint64_t borrow = 0;
        for (int i = 0; i < 4; ++i) {
            const uint64_t bi = b.w[i] + borrow;
            const bool wrap = bi < borrow;
            r.w[i] = a.w[i] - bi;
            borrow = (wrap || a.w[i] < bi) ? 1 : 0;
        }
        return r;
    }
};

UInt128 Magnitude(Int128 v) {
    return v < 0 ? static_cast<UInt128>(-(v + 1)) + 1 : static_cast<UInt128>(v);
}

U256 ScaledUp(UInt128 magnitude, int by) {
    U256 r = U256::From(magnitude);
    for (int i = 0; i < by; ++i)
        r.MulSmall(10);
    return r;
}

// Whether a dropped tail rounds the kept part up. `digit` is the first dropped digit, `sticky` whether any
// later dropped digit was non-zero.
bool RoundsUp(int digit, bool sticky, bool keptIsOdd, MidpointRounding mode) {
    if (digit > 5 || (digit == 5 && sticky)) return true;
    if (digit < 5) return false;
    return mode == MidpointRounding::AwayFromZero || keptIsOdd;
}

struct Fitted {
    UInt128 magnitude;
    int scale;
};

// Brings an exact magnitude at `scale` into the representable range by dropping decimals (ties to even);
// throws when even the integer part does not fit. `sticky` says that non-zero digits beyond `scale` were
// already dropped by the caller.
Fitted Fit(U256 magnitude, int scale, bool sticky = false) {
    while (scale > Decimal::MaxScale || !magnitude.FitsBelowLimit()) {
        if (scale <= 0) throw std::overflow_error("decimal value out of range");
        int dropped = static_cast<int>(magnitude.DivSmall(10));
        // Round only at the last step; earlier digits feed the sticky flag.
        if (scale - 1 <= Decimal::MaxScale && magnitude.FitsBelowLimit()) {
            --scale;
            if (RoundsUp(dropped, sticky, (magnitude.w[0] & 1) != 0, MidpointRounding::ToEven)) {
                magnitude = U256::Add(magnitude, U256::From(1));
            }
            sticky = false;
            continue;  // the increment may have reached the limit again
        }
        sticky = sticky || dropped != 0;
        --scale;
    }
    return {magnitude.Low128(), scale};
}

Int128 Signed(UInt128 magnitude, bool negative) {
    return negative ? -static_cast<Int128>(magnitude) : static_cast<Int128>(magnitude);
}

}  // namespace

Decimal Decimal::FromScaled(Int128 coefficient, int scale) {
    if (scale < 0 || scale > MaxScale || Magnitude(coefficient) >= Limit)
        throw std::overflow_error("decimal value out of range");
    return Decimal(coefficient, scale);
}

Decimal Decimal::FromDouble(double v) {
    if (!std::isfinite(v)) throw std::overflow_error("a decimal cannot hold NaN or infinity");
    if (v == 0) return Decimal();
    // Fifteen significant digits, as "d.dddddddddddddde±x".
    const std::string text = fmt::format("{:.14e}", std::fabs(v));
    UInt128 digits = 0;
    size_t i = 0;
    for (; i < text.size() && text[i] != 'e'; ++i) {
        if (text[i] >= '0' && text[i] <= '9') digits = digits * 10 + static_cast<unsigned>(text[i] - '0');
    }
    const int exponent = std::stoi(text.substr(i + 1));
    int scale = 14 - exponent;
    const bool negative = v < 0;
    U256 magnitude = U256::From(digits);
    if (scale < 0) {
        if (-scale > 40) throw std::overflow_error("decimal value out of range");
        magnitude = ScaledUp(digits, -scale);
        scale = 0;
    } else if (scale > MaxScale + 16) {
        return Decimal();
    }
    const Fitted f = Fit(magnitude, scale);
    UInt128 m = f.magnitude;
    int s = f.scale;
    while (s > 0 && m % 10 == 0) {
        m /= 10;
        --s;
    }
    return Decimal(Signed(m, negative), s);
}

std::optional<Decimal> Decimal::Parse(std::string_view text) {
    // Only the digits that can matter are kept: the integer part without its leading zeros (more than 29
    // digits is out of range, as 10^29 > 2^96) and the decimals up to one past the 28th, the one that
    // decides the rounding; later decimals only tell whether anything non-zero follows.
    constexpr int KeptDecimals = MaxScale + 1;
    constexpr int MaxIntegerDigits = 29;
    size_t i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
    U256 magnitude;
    int scale = 0, digitCount = 0, integerDigits = 0;
    bool point = false, sticky = false;
    for (; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '.' && !point) {
            point = true;
            continue;
        }
        if (c < '0' || c > '9') return std::nullopt;
        ++digitCount;
        const unsigned digit = static_cast<unsigned>(c - '0');
        if (!point) {
            if (integerDigits == 0 && digit == 0) continue;
            if (++integerDigits > MaxIntegerDigits) return std::nullopt;
        } else if (scale == KeptDecimals) {
            sticky = sticky || digit != 0;
            continue;
        } else {
            ++scale;
        }
        magnitude.MulSmall(10);
        magnitude = U256::Add(magnitude, U256::From(digit));
    }
    if (digitCount == 0) return std::nullopt;
    try {
        const Fitted f = Fit(magnitude, scale, sticky);
        return Decimal(Signed(f.magnitude, negative), f.scale);
    } catch (const std::overflow_error&) {
        return std::nullopt;
    }
}

std::string Decimal::ToString() const {
    // Digits are produced backwards into a buffer wide enough for 2^96 at scale 28.
    char buffer[64];
    char* p = buffer + sizeof buffer;
    UInt128 m = Magnitude(_coefficient);
    int produced = 0;
    while (m != 0 || produced <= _scale) {
        if (produced == _scale && _scale > 0) *--p = '.';
        *--p = static_cast<char>('0' + static_cast<int>(m % 10));
        m /= 10;
        ++produced;
    }
    if (_coefficient < 0) *--p = '-';
    return std::string(p, static_cast<size_t>(buffer + sizeof buffer - p));
}

double Decimal::ToDouble() const {
    const std::string text = ToString();
    double v = 0;
    FromCharsDouble(text.data(), text.data() + text.size(), v);
    return v;
}

Decimal Decimal::Round(int decimals, MidpointRounding mode) const {
    if (decimals < 0) decimals = 0;
    if (_scale <= decimals) return *this;
    const bool negative = _coefficient < 0;
    UInt128 m = Magnitude(_coefficient);
    bool sticky = false;
    int digit = 0;
    for (int s = _scale; s > decimals; --s) {
        sticky = sticky || digit != 0;
        digit = static_cast<int>(m % 10);
        m /= 10;
    }
    if (RoundsUp(digit, sticky, (m & 1) != 0, mode)) ++m;
    return Decimal(Signed(m, negative), decimals);
}

int64_t Decimal::ToInt64() const {
    Int128 whole = _coefficient;
    for (int s = 0; s < _scale; ++s)
        whole /= 10;
    if (whole > INT64_MAX || whole < INT64_MIN) throw std::overflow_error("decimal value out of range");
    return static_cast<int64_t>(whole);
}

Decimal Decimal::operator-() const {
    return Decimal(-_coefficient, _scale);
}

Decimal Decimal::operator+(const Decimal& o) const {
    const int scale = std::max(_scale, o._scale);
    const U256 a = ScaledUp(Magnitude(_coefficient), scale - _scale);
    const U256 b = ScaledUp(Magnitude(o._coefficient), scale - o._scale);
    const bool an = _coefficient < 0, bn = o._coefficient < 0;
    U256 sum;
    bool negative;
    if (an == bn) {
        sum = U256::Add(a, b);
        negative = an;
    } else if (U256::Compare(a, b) >= 0) {
        sum = U256::Sub(a, b);
        negative = an;
    } else {
        sum = U256::Sub(b, a);
        negative = bn;
    }
    if (sum.IsZero()) negative = false;
    const Fitted f = Fit(sum, scale);
    return Decimal(Signed(f.magnitude, negative), f.scale);
}

Decimal Decimal::operator*(const Decimal& o) const {
    const bool negative = (_coefficient < 0) != (o._coefficient < 0);
    const U256 product = U256::Mul(Magnitude(_coefficient), Magnitude(o._coefficient));
    if (product.IsZero()) return Decimal(0, std::min(_scale + o._scale, MaxScale));
    const Fitted f = Fit(product, _scale + o._scale);
    return Decimal(Signed(f.magnitude, negative), f.scale);
}

Decimal Decimal::operator/(const Decimal& o) const {
    if (o._coefficient == 0) throw std::domain_error("division by zero");
    const bool negative = (_coefficient < 0) != (o._coefficient < 0);
    const UInt128 divisor = Magnitude(o._coefficient);
    UInt128 q = Magnitude(_coefficient) / divisor;
    UInt128 r = Magnitude(_coefficient) % divisor;
    int scale = _scale - o._scale;
    // Long division, one decimal at a time, while digits remain and the quotient has room.
    while (scale < 0 || (r != 0 && scale < MaxScale && q < (Limit - 9) / 10)) {
        if (q >= (Limit - 9) / 10) throw std::overflow_error("decimal value out of range");
        r *= 10;
        q = q * 10 + r / divisor;
        r %= divisor;
        ++scale;
    }
    if (r != 0) {
        const UInt128 twice = r * 2;
        if (twice > divisor || (twice == divisor && (q & 1) != 0)) ++q;
    }
    const Fitted f = Fit(U256::From(q), scale);
    return Decimal(Signed(f.magnitude, negative && f.magnitude != 0), f.scale);
}

std::strong_ordering Decimal::operator<=>(const Decimal& o) const {
    const bool an = _coefficient < 0, bn = o._coefficient < 0;
    if (_coefficient == 0 && o._coefficient == 0) return std::strong_ordering::equal;
    if (an != bn) return an ? std::strong_ordering::less : std::strong_ordering::greater;
    const int scale = std::max(_scale, o._scale);
    const int c = U256::Compare(ScaledUp(Magnitude(_coefficient), scale - _scale),
                                ScaledUp(Magnitude(o._coefficient), scale - o._scale));
    const int signedC = an ? -c : c;
    return signedC < 0 ? std::strong_ordering::less
                       : (signedC > 0 ? std::strong_ordering::greater : std::strong_ordering::equal);
}

}  // namespace tommerly::core
