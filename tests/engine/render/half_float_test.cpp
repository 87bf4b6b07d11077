#include "engine/render/half_float.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>

namespace tommerly::engine {
namespace {

TEST(HalfFloat, EveryHalfValueComesBackFromItsFloat) {
    for (uint32_t h = 0; h <= 0xFFFF; ++h) {
        const float f = FromHalf(uint16_t(h));
        if (std::isnan(f)) {
            EXPECT_TRUE(std::isnan(FromHalf(ToHalf(f)))) << std::hex << h;
            continue;
        }
        EXPECT_EQ(ToHalf(f), h) << std::hex << h;
    }
}

TEST(HalfFloat, RoundsToTheNearestAndTiesToEven) {
    const float inf = std::numeric_limits<float>::infinity();
    const struct {
        float in;
        float out;
    } cases[] = {
        {0.0f, 0.0f},
        {2400.0f, 2400.0f},
        {2401.0f, 2400.0f},  // a tie between 2400 and 2402 goes to the even mantissa
        {2403.0f, 2404.0f},  // and the other way
        {2400.9f, 2400.0f},
        {1.9990234f, 1.9990234f},  // 1 + 1023/1024
        {0.999f, 0.99902344f},
        {65504.0f, 65504.0f},  // the largest finite half
        {65519.0f, 65504.0f},  // below the halfway point to the next power of two
        {65520.0f, inf},       // at it: rounds up, to infinity
        {1e9f, inf},
        {-1e9f, -inf},
        {std::ldexp(1.0f, -24), std::ldexp(1.0f, -24)},     // the smallest subnormal
        {std::ldexp(1.0f, -26), 0.0f},                      // under half of it
        {std::ldexp(3.0f, -25), std::ldexp(1.0f, -23)},     // 1.5 × the smallest: a tie, to even
        {std::ldexp(1023.5f, -24), std::ldexp(1.0f, -14)},  // the top of the subnormals into the normals
        {-12.34375f, -12.34375f},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FromHalf(ToHalf(c.in)), c.out) << c.in;
    EXPECT_EQ(ToHalf(-0.0f), 0x8000);
    EXPECT_TRUE(std::isnan(FromHalf(ToHalf(std::numeric_limits<float>::quiet_NaN()))));
}

}  // namespace
}  // namespace tommerly::engine
