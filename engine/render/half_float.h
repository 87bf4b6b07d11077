#pragma once

#include <glm/ext/vector_uint4_sized.hpp>
#include <glm/glm.hpp>

#include <cstdint>
#include <cstring>

namespace tommerly::engine {

// IEEE 754 half precision (binary16): 11 significant bits, finite up to 65504. Rounds to nearest, ties to
// even; what is too large becomes infinity, NaN stays NaN.
// Inline: it runs for every value of every baked vertex.
inline uint16_t ToHalf(float value) {
    uint32_t f;
    std::memcpy(&f, &value, sizeof f);
    const uint32_t sign = f & 0x80000000u;
    f ^= sign;
    uint32_t out;
    if (f >= 0x47800000u) {
        // 65536 and up, infinity and NaN (which stays a quiet NaN).
        out = f > 0x7F800000u ? 0x7E00u : 0x7C00u;
    } else if (f < 0x38800000u) {
        // Below the smallest normal half, 2^-14: adding 0.5 leaves the value's multiples of 2^-24 in the
        // low bits, rounded by the hardware.
        float magnitude;
        std::memcpy(&magnitude, &f, sizeof magnitude);
        const float shifted = magnitude + 0.5f;
        std::memcpy(&out, &shifted, sizeof out);
        out -= 0x3F000000u;  // the bits of 0.5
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

float FromHalf(uint16_t half);

inline glm::u16vec4 ToHalf(glm::vec4 v) {
    return {ToHalf(v.x), ToHalf(v.y), ToHalf(v.z), ToHalf(v.w)};
}
inline glm::vec4 FromHalf(glm::u16vec4 h) {
    return {FromHalf(h.x), FromHalf(h.y), FromHalf(h.z), FromHalf(h.w)};
}

}  // namespace tommerly::engine
