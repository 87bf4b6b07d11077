/*
 * Checks the fit that places model points in the world by a turn about the vertical y axis and a
 * translation, along with the error estimate and the levelling formulas. Solve takes two equally
 * long lists matched by index and returns a Fit, whose Apply maps model points to world points.
 * The tests build world points with a known answer and compare the fit with it, then look at
 * residuals, scale error and refused input. Lengths are in metres; yaw is held in radians and also
 * offered in degrees.
 */
#include "core/placement/alignment.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <stdexcept>

#include "core/placement/levelling.h"

namespace tommerly::core {
namespace {

// The tolerance is absolute and applies to each axis on its own. Text prints three decimals, so a
// failure smaller than a millimetre can show two equal-looking points.
void ExpectNear(const P3& a, const P3& b, double tol = 1e-12) {
    EXPECT_NEAR(a.X(), b.X(), tol) << a.Text() << " vs " << b.Text();
    EXPECT_NEAR(a.Y(), b.Y(), tol) << a.Text() << " vs " << b.Text();
    EXPECT_NEAR(a.Z(), b.Z(), tol) << a.Text() << " vs " << b.Text();
}

TEST(P3, ArithmeticAndText) {
    const P3 a(1, 0.5, -2), b(0.25, 0.5, 1);
    // Exact comparison works here because these coordinates and their sums are whole multiples of
    // 0.25, which a double holds without rounding.
    EXPECT_EQ(a + b, P3(1.25, 1, -1));
    EXPECT_EQ(a - b, P3(0.75, 0, -3));
    EXPECT_DOUBLE_EQ(P3(3, 4, 12).Length(), 13);
    EXPECT_EQ(a.Text(), "(1.000, 0.500, -2.000)");
    // 0.0625 is an exact tie and goes away from zero; 0.0005 lies just above the half in binary.
    EXPECT_EQ(P3(1234.56789, 0.0625, 0.0005).Text(), "(1234.568, 0.063, 0.001)");
    // A value that rounds to zero loses its minus sign, so -0.0001 prints as 0.000, while -0.0625
    // rounds away from zero to -0.063.
    EXPECT_EQ(P3(-0.0001, -0.0, -0.0625).Text(), "(0.000, 0.000, -0.063)");
    const double inf = std::numeric_limits<double>::infinity();
    EXPECT_EQ(P3(std::nan(""), inf, -inf).Text(), "(NaN, Infinity, -Infinity)");
}

TEST(Alignment, QuarterTurnAboutTheVertical) {
    // The model runs 4 m along +x and the world 4 m along −z, from z = 2 to z = -2, which is a
    // turn of +90°. The first model point is the origin, so its world point is the translation
    // itself.
    const Fit fit = Alignment::Solve({{0, 0, 0}, {4, 0, 0}}, {{1, 0.5, 2}, {1, 0.5, -2}});
    EXPECT_NEAR(fit.YawDeg(), 90, 1e-12);
    ExpectNear(fit.Translation, {1, 0.5, 2});
    ASSERT_EQ(fit.ResidualsM.size(), 2u);
    EXPECT_NEAR(fit.ResidualsM[0], 0, 1e-12);
    EXPECT_NEAR(fit.ResidualsM[1], 0, 1e-12);
    EXPECT_NEAR(fit.ResidualRmsM, 0, 1e-12);
    EXPECT_EQ(fit.BaselineM, 4);
    EXPECT_NEAR(fit.ScaleErrorM, 0, 1e-12);
    // A turn of 90° takes +x to −z and +z to +x.
    Fit turn;
    turn.YawRad = std::numbers::pi / 2;
    ExpectNear(turn.Apply({1, 0, 0}), {0, 0, -1});
    ExpectNear(turn.Apply({0, 7, 1}), {1, 7, 0});
}

TEST(Alignment, FitInvariants) {
    // Any placement of three model points is found again, whatever the turn.
    const std::vector<P3> model{{0, 0, 0}, {9.6, 0.1, 0}, {9.6, -0.2, 7.8}};
    // The angles lie on both sides of zero and include the half turn, where a small rounding error
    // can flip the sign of the yaw.
    for (double deg : {-179.0, -90.0, -12.5, 0.0, 33.3, 120.0, 180.0}) {
        Fit truth;
        truth.YawRad = deg * std::numbers::pi / 180;
        truth.Translation = P3(-3.2, 0.4, 11.7);
        std::vector<P3> world;
        for (const P3& p : model)
            world.push_back(truth.Apply(p));
        const Fit fit = Alignment::Solve(model, world);
        // Cosine and sine are compared instead of the angle, since near the half turn two yaws
        // almost 2π apart mean the same direction.
        EXPECT_NEAR(std::cos(fit.YawRad), std::cos(truth.YawRad), 1e-12) << deg;
        EXPECT_NEAR(std::sin(fit.YawRad), std::sin(truth.YawRad), 1e-12) << deg;
        // The yaw lies in (-π, π], so a half turn is reported as +π and each direction has one
        // value.
        EXPECT_GT(fit.YawRad, -std::numbers::pi) << deg;
        EXPECT_LE(fit.YawRad, std::numbers::pi) << deg;
        ExpectNear(fit.Translation, truth.Translation, 1e-9);
        EXPECT_NEAR(fit.ResidualRmsM, 0, 1e-9) << deg;
        // The baseline is a distance in space: √(9.6² + 0.2² + 7.8²) ≈ 12.371 m. Leaving out the
        // height would give 12.369 m and fail.
        EXPECT_NEAR(fit.BaselineM, (model[2] - model[0]).Length(), 1e-12) << deg;
    }
}

TEST(Alignment, ResidualsShowScaleAndHeight) {
    // World points 0.1 m further apart: the fit splits the difference.
    const Fit longer = Alignment::Solve({{0, 0, 0}, {5, 0, 0}}, {{-0.05, 0, 0}, {5.05, 0, 0}});
    // The scale error is world length minus model length, 5.1 - 5 = 0.1, and positive when the
    // world is longer. The fit never stretches the model, so 0.05 m is left at each end.
    EXPECT_NEAR(longer.ScaleErrorM, 0.1, 1e-12);
    EXPECT_NEAR(longer.ResidualsM[0], 0.05, 1e-12);
    EXPECT_NEAR(longer.ResidualsM[1], 0.05, 1e-12);
    EXPECT_NEAR(longer.ResidualRmsM, 0.05, 1e-12);

    // Heights take no part in the turn but do show in the residuals.
    const Fit height = Alignment::Solve({{0, 0, 0}, {4, 0, 0}}, {{0, 0, 0}, {4, 0.2, 0}});
    EXPECT_NEAR(height.YawRad, 0, 1e-15);
    // The mean height differs by (0 + 0.2) / 2 = 0.1, so the fit lifts the model by that and
    // misses each point by 0.1 m.
    ExpectNear(height.Translation, {0, 0.1, 0});
    EXPECT_NEAR(height.ResidualsM[0], 0.1, 1e-12);

    // Points that differ only in height give no turn at all.
    const Fit stacked = Alignment::Solve({{1, 0, 1}, {1, 3, 1}}, {{2, 0, 2}, {2, 3, 2}});
    // Seen from above both points coincide, so there is no direction to turn towards. The yaw must
    // be exactly zero and not NaN, and the translation still has to be found.
    EXPECT_EQ(stacked.YawRad, 0);
    ExpectNear(stacked.Translation, {1, 0, 1});

    const Fit same = Alignment::Solve({{1, 2, 3}, {4, 5, 6}}, {{1, 2, 3}, {4, 5, 6}});
    EXPECT_EQ(same.YawRad, 0);
    ExpectNear(same.Translation, {0, 0, 0});
}

TEST(Alignment, RefusesTooFewOrUnmatchedPoints) {
    const std::vector<P3> one{{0, 0, 0}}, two{{0, 0, 0}, {1, 0, 0}}, three{{0, 0, 0}, {1, 0, 0}, {0, 0, 1}};
    // The pairs cover equal but too short lists, unequal lists both ways round, and two empty
    // lists. All of them give the same message.
    const std::pair<std::vector<P3>, std::vector<P3>> cases[] = {
        {one, one}, {two, three}, {three, two}, {{}, {}}};
    for (const auto& [m, w] : cases) {
        try {
            Alignment::Solve(m, w);
            ADD_FAILURE() << m.size() << " with " << w.size();
        } catch (const std::invalid_argument& e) {
            EXPECT_STREQ(e.what(), "need at least two matching points");
        }
    }
}

TEST(Alignment, ExpectedErrorOfTwoTaps) {
    // Traced: the yaw error is 0.02·√2 / 5 = 0.005657 rad = 0.3241°, which over 10 m moves a point
    // 0.05657 m. The translation error is 0.02 / √2 = 0.01414 m, and the total is √(0.05657² +
    // 0.01414²) = 0.05831 m.
    const PlacementError e = Alignment::ExpectedError(0.02, 5, 10);
    EXPECT_NEAR(e.YawDeg, 0.3241, 5e-5);
    EXPECT_NEAR(e.LeverM, 0.05657, 5e-6);
    EXPECT_NEAR(e.TranslationM, 0.01414, 5e-6);
    EXPECT_NEAR(e.TotalM, 0.05831, 5e-6);
    EXPECT_EQ(Alignment::ExpectedError(0.02, 5, 0).LeverM, 0);
    // NaN compares false with everything, so a plain "baseline <= 0" test would let it through;
    // the check has to demand a positive value.
    for (double baseline : {0.0, -1.0, std::numeric_limits<double>::quiet_NaN()}) {
        try {
            Alignment::ExpectedError(0.02, baseline, 10);
            ADD_FAILURE() << baseline;
        } catch (const std::invalid_argument& e) {
            EXPECT_STREQ(e.what(), "baseline must be positive");
        }
    }
}

TEST(Levelling, FormulasAndTheirDegenerateCases) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // The lever is the distance from a corner to the diagonal of a 4 by 3 rectangle: 4·3 / 5 =
    // 2.4. A rise of 0.01 over it is 0.00417 rad, or 0.2387°, and the sign follows the rise.
    EXPECT_NEAR(Levelling::CornerLeverM(4, 3), 2.4, 1e-12);
    EXPECT_NEAR(Levelling::CornerRiseDegrees(4, 3, 0.01), 0.2387, 5e-5);
    EXPECT_NEAR(Levelling::CornerRiseDegrees(4, 3, -0.01), -0.2387, 5e-5);
    EXPECT_NEAR(Levelling::TurnDegreesForOffset(10, 0.001), 0.00573, 5e-6);
    // An offset as large as the distance gives 45°, so this is an arctangent and has no upper
    // limit on the offset.
    EXPECT_NEAR(Levelling::TurnDegreesForOffset(10, -10), -45, 1e-12);
    // Sizes that are not positive, NaN input and a rise that reaches or exceeds the 2.4 lever in
    // either direction must yield plain zero. The position in the array is what a failure reports,
    // so case 3 is the rise of exactly 2.4.
    const double zeros[] = {
        Levelling::CornerLeverM(0, 3),
        Levelling::CornerLeverM(4, -1),
        Levelling::CornerLeverM(nan, 3),
        Levelling::CornerRiseDegrees(4, 3, 2.4),
        Levelling::CornerRiseDegrees(4, 3, 3),
        Levelling::CornerRiseDegrees(4, 3, -2.4),
        Levelling::CornerRiseDegrees(0, 3, 0.1),
        Levelling::CornerRiseDegrees(4, 3, nan),
        Levelling::TurnDegreesForOffset(0, 1),
        Levelling::TurnDegreesForOffset(-2, 1),
        Levelling::TurnDegreesForOffset(10, nan),
    };
    for (size_t i = 0; i < std::size(zeros); ++i)
        EXPECT_EQ(zeros[i], 0) << "case " << i;
}

}  // namespace
}  // namespace tommerly::core
