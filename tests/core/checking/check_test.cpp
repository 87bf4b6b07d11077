/*
 * Pins how a measured length is judged against a specified one and how the result prints.
 * Check::Evaluate takes both lengths, a row from Tolerances::Get and an optional gauge length, and
 * returns a Delta with the allowance, the grade and the signed deviation. Without a row there is
 * nothing to grade by, yet the deviation still stands. Delta::Text is also tested alone, on deltas
 * built by hand.
 */
#include "core/checking/check.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "core/checking/tolerances.h"

namespace tommerly::core {
namespace {

TEST(Check, GradesWithInclusiveBounds) {
    struct Case {
        const char* key;
        double specified, measured;
        std::optional<double> gauge;
        double allowed;
        Grade grade;
    };
    const Case cases[] = {
        {"opening", 1000, 1005, std::nullopt, 5, Grade::Ok},
        {"opening", 1000, 995, std::nullopt, 5, Grade::Ok},
        {"opening", 1000, 1005.01, std::nullopt, 5, Grade::Warn},
        {"opening", 1000, 1010, std::nullopt, 5, Grade::Warn},
        {"opening", 1000, 1010.5, std::nullopt, 5, Grade::Bad},
        {"opening", 1000, 989, std::nullopt, 5, Grade::Bad},
        // Scaled to the length measured over.
        {"lodd", 0, 5, 1500, 5, Grade::Ok},
        {"lodd", 0, 6, 1500, 5, Grade::Warn},
        {"lodd", 0, 20, 6000, 20, Grade::Ok},
        // A gauge length that scales to nothing falls back to the unscaled tolerance.
        {"lodd", 0, 10, 0, 10, Grade::Ok},
        {"lodd", 0, 10, -3000, 10, Grade::Ok},
        {"lodd", 0, 10, std::numeric_limits<double>::quiet_NaN(), 10, Grade::Ok},
        // A flat tolerance ignores the gauge length.
        {"cc", 600, 610, 100, 10, Grade::Ok},
        {"cc", 600, 625, 100, 10, Grade::Bad},
        {"vinkel", 0, -3, std::nullopt, 3, Grade::Ok},
    };
    for (const Case& c : cases) {
        // The lodd row allows 10 mm over 3000 mm, so a 1500 mm gauge gives 10 × 1500 / 3000 = 5
        // mm. A 6 mm deviation is then past the allowance but within twice it, which is Warn; more
        // than twice is Bad, as 10.5 mm against 5 shows.
        const Delta d = Check::Evaluate(c.specified, c.measured, Tolerances::Get(c.key), c.gauge);
        const std::string at = std::string(c.key) + " " + std::to_string(c.measured) + " gauge " +
                               (c.gauge ? std::to_string(*c.gauge) : "none");
        EXPECT_EQ(d.AllowedMm(), c.allowed) << at;
        EXPECT_EQ(d.Grade(), c.grade) << at;
        EXPECT_EQ(d.SpecifiedMm(), c.specified) << at;
        EXPECT_EQ(d.MeasuredMm(), c.measured) << at;
        EXPECT_EQ(d.DeviationMm(), c.measured - c.specified) << at;
    }
}

TEST(Check, WithoutARowTheGradeIsUnknownButTheDeviationStays) {
    const Delta d = Check::Evaluate(1200, 1193.5, nullptr, 1000);
    EXPECT_EQ(d.Grade(), Grade::Unknown);
    EXPECT_EQ(d.AllowedMm(), 0);
    EXPECT_EQ(d.DeviationMm(), -6.5);
    EXPECT_EQ(d.Text(), "\u22126,5 mm");
}

// The sign comes from the unrounded deviation, so -0.04 keeps its minus although it prints as 0,
// while an exact zero has no sign.
TEST(Delta, TextSignsBeforeRoundingAndRoundsTiesToEven) {
    struct Case {
        double deviation;
        const char* text;
    };
    const Case cases[] = {
        {3.5, "+3,5 mm"},
        {-12, "\u221212 mm"},
        {0, "0 mm"},
        {2.25, "+2,2 mm"},
        {2.75, "+2,8 mm"},
        {-0.04, "\u22120 mm"},
        {0.05, "+0 mm"},  // 0.05 × 10 is exactly one half in double precision
        {0.25, "+0,2 mm"},
        {1234567.89, "+1234567,9 mm"},
        {99.96, "+100 mm"},
        {1e15, "+1E+15 mm"},
        {1234567890123456, "+1234567890123456 mm"},  // sixteen digits still fit, as in every round-trip text
        {-2.5e16, "\u22122,5E+16 mm"},
        {std::numeric_limits<double>::infinity(), "+Infinity mm"},
    };
    // With 0 as the specified length, the second argument is itself the deviation that Text
    // prints.
    for (const Case& c : cases)
        EXPECT_EQ(Delta(0, c.deviation, 1, Grade::Ok).Text(), c.text) << c.deviation;
}

}  // namespace
}  // namespace tommerly::core
