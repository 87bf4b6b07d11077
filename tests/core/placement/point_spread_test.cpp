#include "core/placement/point_spread.h"

#include <gtest/gtest.h>

namespace tommerly::core {
namespace {

using Miss = PointSpread::Miss;

TEST(PointSpread, TellsShortFromPastFromAgreeing) {
    const P3 modelA{0, 0, 0}, modelB{-10, 0, 8};  // 12.806 m
    const struct {
        P3 worldA, worldB;
        Miss way;
        double heightMiss;
    } cases[] = {
        {{0, 0, 0}, {-10, 0, 0}, Miss::TooClose, 0},           // the neighbouring corner
        {{5, 0, 5}, {-5, 0, 13.2}, Miss::TooFar, 0},           // 12.95 m: past the limit
        {{5, 0, 5}, {-5, 0, 13.03}, Miss::DistanceAgrees, 0},  // 12.84 m: within it
        {{0, 1, 0}, {-10, 1.3, 8}, Miss::DistanceAgrees, 0.3},
        {{0, 0, 0}, {0, 0, 0}, Miss::TooClose, 0},  // one point set twice
    };
    for (const auto& c : cases) {
        const PointSpread s = PointSpread::Of(modelA, modelB, c.worldA, c.worldB);
        const std::string where =
            "world " + std::to_string(c.worldB.X()) + ", " + std::to_string(c.worldB.Z());
        EXPECT_EQ(s.Way, c.way) << where;
        EXPECT_NEAR(s.ModelM, 12.806, 1e-3) << where;
        EXPECT_NEAR(s.MeasuredM, (c.worldB - c.worldA).Length(), 1e-12) << where;
        EXPECT_NEAR(s.HeightMissM, c.heightMiss, 1e-9) << where;
    }
}

}  // namespace
}  // namespace tommerly::core
