#pragma once

#include <glm/glm.hpp>

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace tommerly::engine {

// A unit direction in 32 bits for the GPU: x, y and z as signed 10-bit normalised integers (a step of 1/511)
// from the low bits up, the 2-bit w left 0 — GL's GL_INT_2_10_10_10_REV, read back with
// f = max(c / 511, −1). A third of the memory of three floats, here and on the GPU, and well under a tenth of
// a degree off for lighting. Components are clamped to [−1, 1] first; the vector is not normalised.
inline uint32_t PackNormal(glm::vec3 n) {
    auto part = [](float c) {
        const float clamped = std::isnan(c) ? 0.0f : std::clamp(c, -1.0f, 1.0f);
        const auto q = static_cast<int32_t>(std::lround(clamped * 511.0f));
        return static_cast<uint32_t>(q) & 0x3FFu;
    };
    return part(n.x) | (part(n.y) << 10) | (part(n.z) << 20);
}

// What GL reads from a packed normal.
inline glm::vec3 UnpackNormal(uint32_t p) {
    auto part = [](uint32_t bits) {
        int32_t q = static_cast<int32_t>(bits & 0x3FFu);
        if (q >= 512) q -= 1024;
        return std::max(static_cast<float>(q) / 511.0f, -1.0f);
    };
    return {part(p), part(p >> 10), part(p >> 20)};
}

}  // namespace tommerly::engine
