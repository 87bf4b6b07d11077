/*
 * Checks the ways a number becomes text and text a number, above all where they treat a half
 * differently. RoundTrip writes text that reads back to the same double; UpTo rounds the
 * fifteen-digit decimal, Fixed the exact binary value, and RoundHalfEven the double after scaling.
 * So 0.35 to one decimal is 0.3 in Fixed and 0.4 in RoundHalfEven. For reading, TypedNumber takes
 * a comma where InvariantNumber refuses it. DeviceCulture carries state between calls, so its test
 * ends with Reset.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "core/common/device_culture.h"
#include "core/common/invariant_number.h"
#include "core/common/nb_no_number.h"
#include "core/common/round_half_even.h"
#include "core/common/typed_number.h"

namespace tommerly::core {
namespace {

TEST(InvariantNumber, RoundTripFollowsTheShortestRoundTripRules) {
    struct Case {
        double in;
        const char* out;
    };
    // On the small side the exponent form starts between 0.0001 and 0.00001, and the exponent has
    // at least two digits, as in 1E-05. Negative zero keeps its sign here, unlike in Fixed.
    const Case cases[] = {
        {42, "42"},
        {-1, "-1"},
        {0.1, "0.1"},
        {1196.5, "1196.5"},
        {0.30000000000000004, "0.30000000000000004"},
        {0.0001, "0.0001"},
        {0.00001, "1E-05"},
        {1.5e-7, "1.5E-07"},
        {123456789012345, "123456789012345"},
        {1e14, "100000000000000"},
        {1e15, "1E+15"},
        {1234567890123456, "1234567890123456"},  // sixteen digits still fit
        {1e21, "1E+21"},
        {1.5e300, "1.5E+300"},
        {5e-324, "5E-324"},
        {-0.0, "-0"},
        {0.0, "0"},
        {-2147483648.0, "-2147483648"},
        {std::numeric_limits<double>::infinity(), "Infinity"},
        {-std::numeric_limits<double>::infinity(), "-Infinity"},
        {std::numeric_limits<double>::quiet_NaN(), "NaN"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(InvariantNumber::RoundTrip(c.in), c.out) << c.out;
}

TEST(InvariantNumber, RoundTripTextsReadBackToTheSameBits) {
    // The list takes in 1e-310, which is subnormal, the largest finite double, and 1e15 + 1, which
    // needs sixteen digits.
    const double values[] = {0.1,      1.0 / 3, 2.0 / 3 * 1e-9, 6.02214076e23, 1e-310, 1.7976931348623157e308,
                             -123.456, 598.0,   1e15 + 1};
    for (const double v : values) {
        const auto back = InvariantNumber::ParseDouble(InvariantNumber::RoundTrip(v));
        ASSERT_TRUE(back.has_value()) << v;
        EXPECT_EQ(*back, v) << InvariantNumber::RoundTrip(v);
    }
}

TEST(InvariantNumber, UpToRoundsFifteenDigitsHalfAwayFromZero) {
    struct Case {
        double in;
        int decimals;
        const char* out;
    };
    // 1.005 is stored slightly below the half, but at fifteen digits it is 1.005 again and goes up
    // to 1.01. Trailing zeros are dropped, so 9.96 gives 10, and -0.04 gives 0 without a sign.
    const Case cases[] = {
        {2.25, 1, "2.3"},   {2.35, 1, "2.4"},     {0.15, 1, "0.2"},  {1.05, 1, "1.1"},
        {598, 1, "598"},    {2.5, 1, "2.5"},      {12.5, 1, "12.5"}, {36.2, 1, "36.2"},
        {9.96, 1, "10"},    {0.04, 1, "0"},       {-0.04, 1, "0"},   {-2.25, 1, "-2.3"},
        {1.005, 2, "1.01"}, {3.14159, 2, "3.14"}, {0.5, 0, "1"},     {1e20, 1, "100000000000000000000"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(InvariantNumber::UpTo(c.in, c.decimals), c.out) << c.in;
    // A Decimal also loses the trailing zeros of its own scale: 10.00 prints as 10.
    EXPECT_EQ(InvariantNumber::UpTo(*Decimal::Parse("12.50"), 1), "12.5");
    EXPECT_EQ(InvariantNumber::UpTo(*Decimal::Parse("10.00"), 1), "10");
    EXPECT_EQ(InvariantNumber::UpTo(*Decimal::Parse("2.25"), 1), "2.3");
}

TEST(InvariantNumber, FixedRoundsTheExactValueWithTiesAwayFromZero) {
    struct Case {
        double in;
        int decimals;
        const char* out;
    };
    // Trailing zeros are written out, so 3 at two decimals is 3.00. 2.5000000000000004 and
    // 2.4999999999999996 are the doubles on either side of 2.5 and must round apart, to 3 and 2.
    const Case cases[] = {
        {1.5, 1, "1.5"},
        {3, 2, "3.00"},
        // Exact binary ties go away from zero, on both sides.
        {8.5, 0, "9"},
        {2.5, 0, "3"},
        {0.5, 0, "1"},
        {-2.5, 0, "-3"},
        {0.0625, 3, "0.063"},
        {-0.0625, 3, "-0.063"},
        {0.125, 2, "0.13"},
        {1196.25, 1, "1196.3"},
        {4503599627370495.5, 0, "4503599627370496"},  // the largest double with a half
        // Not ties: the binary value lies on one side of the half.
        {0.15, 1, "0.1"},    // 0.1499999...
        {2.675, 2, "2.67"},  // 2.67499999...
        {0.35, 1, "0.3"},    // 0.34999999...
        {1.005, 2, "1.00"},  // 1.00499999...
        {2.5000000000000004, 0, "3"},
        {2.4999999999999996, 0, "2"},
        // What rounds to zero has no sign.
        {-0.0, 0, "0"},
        {-0.0, 2, "0.00"},
        {-0.4, 0, "0"},
        {-0.04, 1, "0.0"},
        {-0.0004, 3, "0.000"},
        {-0.5, 0, "-1"},
        {1e20, 1, "100000000000000000000.0"},
        {std::numeric_limits<double>::infinity(), 1, "Infinity"},
        {-std::numeric_limits<double>::infinity(), 0, "-Infinity"},
        {std::numeric_limits<double>::quiet_NaN(), 2, "NaN"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(InvariantNumber::Fixed(c.in, c.decimals), c.out) << c.in << " to " << c.decimals;
}

TEST(InvariantNumber, Hex) {
    EXPECT_EQ(InvariantNumber::Hex4(8), "0008");
    EXPECT_EQ(InvariantNumber::Hex4(12), "000c");
    EXPECT_EQ(InvariantNumber::Hex4(0x1F), "001f");
    // Four is the least width, not a limit: a fifth digit is kept, not cut.
    EXPECT_EQ(InvariantNumber::Hex4(0x12345), "12345");
}

// A typed number reads with a comma or a point; what is too large for a double, and NaN or an infinity
// spelt out, is not a number the user can have meant.
TEST(TypedNumber, ReadsCommasAndOnlyFiniteValues) {
    struct Case {
        const char* typed;
        std::optional<double> value;
    };
    // 1e-400 underflows to 0 and is accepted, while 1e999 is refused. Blanks around the number are
    // dropped, but a unit after it or a second separator makes the text no number.
    const Case cases[] = {
        {"2400,5", 2400.5},
        {" 2400.5 ", 2400.5},
        {"-3,5e2", -350},
        {"+12", 12},
        {",5", 0.5},
        {"1e-400", 0},
        {"1e999", std::nullopt},
        {"-1e400", std::nullopt},
        {"Infinity", std::nullopt},
        {"-infinity", std::nullopt},
        {"NaN", std::nullopt},
        {"", std::nullopt},
        {"12 mm", std::nullopt},
        {"1,2,3", std::nullopt},
        {",", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TypedNumber::Parse(c.typed), c.value) << c.typed;
}

TEST(RoundHalfEven, JudgesTheHalfOnTheScaledDouble) {
    struct Case {
        double in;
        int digits;
        double out;
    };
    // 2.675 * 100 comes out as 267.5 and rounds to the even 268, giving 2.68; 1.005 * 100 lands
    // just under 100.5 and gives 1.
    const Case cases[] = {
        {2.5, 0, 2},    {3.5, 0, 4},      {-2.5, 0, -2},       {-3.5, 0, -4},
        {0.25, 1, 0.2}, {36.25, 1, 36.2}, {36.35, 1, 36.4},    {0.05, 1, 0},  // 0.05 × 10 is exactly 0.5
        {0.35, 1, 0.4},  // 3.5 once scaled, though 0.35 itself lies below the half ("F1" gives 0.3)
        {1.005, 2, 1},  {2.675, 2, 2.68}, {12.3456, 2, 12.35}, {-0.04, 1, 0},
    };
    // Since -0.0 equals 0.0, this comparison does not look at the sign in the -0.04 case.
    for (const auto& c : cases)
        EXPECT_EQ(RoundHalfEven(c.in, c.digits), c.out) << c.in << " to " << c.digits;
}

TEST(InvariantNumber, ParsesFloatStyle) {
    struct Case {
        const char* in;
        std::optional<double> out;
    };
    const double inf = std::numeric_limits<double>::infinity();
    // Unlike in TypedNumber, overflow gives a value here: 1e400 reads as infinity. 0e999999 stays
    // 0 because its digits are zero. Spaces, tabs and line breaks at the ends are dropped, but
    // U+00A0 is not.
    const Case cases[] = {
        {"42", 42},
        {"-1.5", -1.5},
        {"+3", 3},
        {".5", 0.5},
        {"5.", 5},
        {"1e3", 1000},
        {"1E+3", 1000},
        {"2.5e-3", 0.0025},
        {" 7 ", 7},
        {"\t7\n", 7},
        {"1e400", inf},
        {"-1e400", -inf},
        {"1e-400", 0},
        {"0e999999", 0},
        {"Infinity", inf},
        {"-infinity", -inf},
        {"", std::nullopt},
        {".", std::nullopt},
        {"-", std::nullopt},
        {"1e", std::nullopt},
        {"1,5", std::nullopt},
        {"0x10", std::nullopt},
        {"1 2", std::nullopt},
        {"--1", std::nullopt},
        {"+-1", std::nullopt},
        {"\u00A07", std::nullopt},
        {"1.2.3", std::nullopt},
        {"e5", std::nullopt},
        {"true", std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(InvariantNumber::ParseDouble(c.in), c.out) << '"' << c.in << '"';
    }
    // NaN equals nothing, itself included, so it cannot sit in the table above.
    EXPECT_TRUE(std::isnan(InvariantNumber::ParseDouble("NaN").value()));
}

TEST(InvariantNumber, ParsesIntegerStyle) {
    struct Case {
        const char* in;
        std::optional<int32_t> out;
    };
    // Both ends of the range are accepted and 2147483648, one past, is refused rather than
    // wrapped; 42.0 and 1e3 are refused though their values are whole.
    const Case cases[] = {
        {"42", 42},
        {" -7 ", -7},
        {"+5", 5},
        {"2147483647", 2147483647},
        {"-2147483648", INT32_MIN},
        {"2147483648", std::nullopt},
        {"42.0", std::nullopt},
        {"1e3", std::nullopt},
        {"", std::nullopt},
        {"-", std::nullopt},
        {"4 2", std::nullopt},
        {"++4", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(InvariantNumber::ParseInt32(c.in), c.out) << '"' << c.in << '"';
}

TEST(NbNoNumber, GroupsWholeKronerWithNoBreakSpaces) {
    EXPECT_EQ(NbNoNumber::Whole(Decimal(2'562'500)), "2\u00A0562\u00A0500");
    EXPECT_EQ(NbNoNumber::Whole(Decimal(999)), "999");
    EXPECT_EQ(NbNoNumber::Whole(Decimal(1000)), "1\u00A0000");
    EXPECT_EQ(NbNoNumber::Whole(Decimal()), "0");
    // The half is rounded to 12652 before the digits are grouped.
    EXPECT_EQ(NbNoNumber::Whole(*Decimal::Parse("12651.5")), "12\u00A0652");
    EXPECT_EQ(NbNoNumber::Whole(Decimal(-1500)), "\u22121\u00A0500");
}

TEST(NbNoNumber, DecimalCommaReplacesOnlyThePoint) {
    // Works on finished text, so the ASCII minus stays, unlike the U+2212 from NbNoNumber::Whole,
    // and an exponent text without a point comes back unchanged.
    EXPECT_EQ(NbNoNumber::WithDecimalComma("-1196.5"), "-1196,5");
    EXPECT_EQ(NbNoNumber::WithDecimalComma("1E+15"), "1E+15");
    EXPECT_EQ(NbNoNumber::WithDecimalComma(""), "");
}

TEST(DeviceCulture, UsesTheDecimalMarkItWasGiven) {
    // Runs before Set and so needs the default culture: an earlier test that sets the mark has to
    // reset it.
    EXPECT_EQ(DeviceCulture::UpTo(12.5, 1), "12.5");
    DeviceCulture::Set(",", "\u2212");
    EXPECT_EQ(DeviceCulture::UpTo(12.5, 1), "12,5");
    EXPECT_EQ(DeviceCulture::UpTo(-2.25, 1), "\u22122,3");
    EXPECT_EQ(DeviceCulture::UpTo(*Decimal::Parse("12.5"), 1), "12,5");
    DeviceCulture::Reset();
    EXPECT_EQ(DeviceCulture::UpTo(12.5, 1), "12.5");
}

}  // namespace
}  // namespace tommerly::core
