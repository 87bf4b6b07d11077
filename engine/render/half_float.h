#pragma once

#include <glm/ext/vector_uint4_sized.hpp>
#include <glm/glm.hpp>

#include <cstdint>

namespace tommerly::engine {

// IEEE 754 half precision (binary16): 11 significant bits, finite up to 65504. Rounds to nearest, ties to
// even; what is too large becomes infinity, NaN stays NaN.
uint16_t ToHalf(float value);
float FromHalf(uint16_t half);

inline glm::u16vec4 ToHalf(glm::vec4 v) {
    return {ToHalf(v.x), ToHalf(v.y), ToHalf(v.z), ToHalf(v.w)};
}
inline glm::vec4 FromHalf(glm::u16vec4 h) {
    return {FromHalf(h.x), FromHalf(h.y), FromHalf(h.z), FromHalf(h.w)};
}

}  // namespace tommerly::engine
