#include "engine/render/half_float.h"

#include <cmath>
#include <cstring>
#include <limits>

namespace tommerly::engine {

namespace {
uint32_t BitsOf(float f) {
    uint32_t b;
    std::memcpy(&b, &f, sizeof b);
    return b;
}
float FloatOf(uint32_t b) {
    float f;
    std::memcpy(&f, &b, sizeof f);
    return f;
}
}  // namespace

uint16_t ToHalf(float value) {
    uint32_t f = BitsOf(value);
    const uint32_t sign = f & 0x80000000u;
    f ^= sign;
    uint32_t out;
    if (f >= 0x47800000u) {
        // 65536 and up, infinity and NaN (which stays a quiet NaN).
        out = f > 0x7F800000u ? 0x7E00u : 0x7C00u;
    } else if (f < 0x38800000u) {
        // Below the smallest normal half, 2^-14: adding 0.5 leaves the value's multiples of 2^-24 in the
        // low bits, rounded by the hardware.
        out = BitsOf(FloatOf(f) + 0.5f) - BitsOf(0.5f);
    } else {
        // Normal: the exponent moved from float's bias to half's, the mantissa cut to 10 bits, rounded to
        // nearest with ties to even (a carry into the exponent is the right next value, infinity included).
        const uint32_t odd = (f >> 13) & 1u;
        f -= (127u - 15u) << 23;
        f += 0xFFFu + odd;
        out = f >> 13;
    }
    return static_cast<uint16_t>(out | (sign >> 16));
}

float FromHalf(uint16_t half) {
    const uint32_t sign = static_cast<uint32_t>(half & 0x8000u) << 16;
    const uint32_t exponent = (half >> 10) & 0x1Fu;
    const uint32_t mantissa = half & 0x3FFu;
    if (exponent == 0) {
        const float v = std::ldexp(static_cast<float>(mantissa), -24);
        return sign ? -v : v;
    }
    if (exponent == 31) return FloatOf(sign | 0x7F800000u | (mantissa << 13));
    return FloatOf(sign | ((exponent + 127u - 15u) << 23) | (mantissa << 13));
}

}  // namespace tommerly::engine
