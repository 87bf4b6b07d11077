#include "engine/render/packed_normal.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace tommerly::engine {
namespace {

float DegreesBetween(glm::vec3 a, glm::vec3 b) {
    const float c = glm::dot(glm::normalize(a), glm::normalize(b));
    return glm::degrees(std::acos(std::clamp(c, -1.0f, 1.0f)));
}

TEST(PackedNormal, EndsOfTheRangeAndTheBitsGlReads) {
    struct Case {
        glm::vec3 In;
        uint32_t Bits;
        glm::vec3 Read;
    };
    const std::vector<Case> cases = {
        {{0, 0, 0}, 0u, {0, 0, 0}},
        {{1, 0, 0}, 511u, {1, 0, 0}},
        {{-1, 0, 0}, 0x201u, {-1, 0, 0}},
        {{0, 1, 0}, 511u << 10, {0, 1, 0}},
        {{0, 0, -1}, 0x201u << 20, {0, 0, -1}},
        // Out of range is clamped, not wrapped into the neighbour's bits.
        {{2, -3, 0}, 511u | (0x201u << 10), {1, -1, 0}},
        {{std::numeric_limits<float>::quiet_NaN(), 0, 1}, 511u << 20, {0, 0, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "(" << c.In.x << ", " << c.In.y << ", " << c.In.z << ")");
        const uint32_t p = PackNormal(c.In);
        EXPECT_EQ(p, c.Bits);
        EXPECT_EQ(p >> 30, 0u) << "w stays 0";
        const glm::vec3 r = UnpackNormal(p);
        EXPECT_FLOAT_EQ(r.x, c.Read.x);
        EXPECT_FLOAT_EQ(r.y, c.Read.y);
        EXPECT_FLOAT_EQ(r.z, c.Read.z);
    }
}

// Over directions all round the sphere the packed normal stays within a tenth of a degree of the true one.
TEST(PackedNormal, DirectionsAllRoundStayWithinATenthOfADegree) {
    float worst = 0;
    for (int i = 0; i < 64; ++i)
        for (int j = 0; j <= 32; ++j) {
            const float lon = float(i) / 64 * 6.2831853f, lat = (float(j) / 32 - 0.5f) * 3.1415927f;
            const glm::vec3 n(std::cos(lat) * std::cos(lon), std::sin(lat), std::cos(lat) * std::sin(lon));
            worst = std::max(worst, DegreesBetween(n, UnpackNormal(PackNormal(n))));
        }
    EXPECT_LT(worst, 0.1f);
}

}  // namespace
}  // namespace tommerly::engine
