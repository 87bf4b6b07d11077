/*
 * Widens half floats exactly, without rounding, by rebuilding the bits of a float.
 */
#include "engine/render/half_float.h"

#include <cmath>
#include <cstring>
#include <limits>

namespace tommerly::engine {

namespace {
float FloatOf(uint32_t b) {
    float f;
    std::memcpy(&f, &b, sizeof f);
    return f;
}
}  // namespace

float FromHalf(uint16_t half) {
    const uint32_t sign = static_cast<uint32_t>(half & 0x8000u) << 16;
    const uint32_t exponent = (half >> 10) & 0x1Fu;
    const uint32_t mantissa = half & 0x3FFu;
    // Zero and subnormals lack the implicit leading 1, so they scale by 2^-24; negating keeps -0.
    if (exponent == 0) {
        const float v = std::ldexp(static_cast<float>(mantissa), -24);
        return sign ? -v : v;
    }
    if (exponent == 31) return FloatOf(sign | 0x7F800000u | (mantissa << 13));
    // Rebiases the exponent: 0x3C00 has 15, giving 127, so 1.0.
    return FloatOf(sign | ((exponent + 127u - 15u) << 23) | (mantissa << 13));
}

}  // namespace tommerly::engine
