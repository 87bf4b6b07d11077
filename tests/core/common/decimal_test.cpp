/*
 * Checks a decimal type that holds a coefficient of up to 2^96 - 1 with at most 28 decimals and
 * remembers its scale: 1.50 equals 1.5 but prints as 1.50. D parses the literals, arithmetic and
 * rounding run on the results, and the tests compare text where the scale matters and values where
 * it does not. Going past the range throws in arithmetic and FromDouble, while Parse returns an
 * empty optional.
 */
#include "core/common/decimal.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace tommerly::core {
namespace {

Decimal D(const char* text) {
    // A failed parse is reported and zero returned, so the test runs on instead of reading an
    // empty optional.
    const auto d = Decimal::Parse(text);
    EXPECT_TRUE(d.has_value()) << text;
    return d.value_or(Decimal());
}

TEST(Decimal, MoneyArithmeticIsExact) {
    // Base plus one fixed option, with 25 % VAT rounded to whole kroner.
    const Decimal total = Decimal(2'000'000) + Decimal(50'000);
    // 2,050,000 * 0.25 = 512,500, so total and VAT come to 2,562,500.
    const Decimal mva = (total * D("0.25")).RoundWhole();
    EXPECT_EQ((total + mva).ToString(), "2562500");
    // A per-unit line: 349.50 kr per m² on 36.2 m².
    EXPECT_EQ((D("349.50") * Decimal::FromDouble(36.2)).ToString(), "12651.900");
    EXPECT_EQ((D("349.50") * Decimal::FromDouble(36.2)).RoundWhole().ToString(), "12652");
    // A percentage of a base: 10 % of 1 000 005.
    EXPECT_EQ((Decimal(1'000'005) * (Decimal(10) / Decimal(100))).ToString(), "100000.5");
    // Halves go away from zero here: 100000.5 becomes 100001, where ties to even would give
    // 100000.
    EXPECT_EQ((Decimal(1'000'005) * (Decimal(10) / Decimal(100))).RoundWhole().ToString(), "100001");
    // What doubles get wrong.
    EXPECT_EQ(D("0.1") + D("0.2"), D("0.3"));
    // The larger scale of the two survives subtraction, even when the result is zero.
    EXPECT_EQ((D("1.10") - D("1.1")).ToString(), "0.00");
}

TEST(Decimal, RoundsHalvesAsAsked) {
    struct Case {
        const char* in;
        int decimals;
        const char* away;
        const char* even;
    };
    // 36.25 is a tie, giving 36.3 away from zero and 36.2 to even; 36.35 ends on 36.4 both ways,
    // and 2.251 is past the half. Rounding does not pad: 7 at two decimals stays 7.
    const Case cases[] = {
        {"2.5", 0, "3", "2"},         {"3.5", 0, "4", "4"},
        {"-2.5", 0, "-3", "-2"},      {"36.25", 1, "36.3", "36.2"},
        {"36.35", 1, "36.4", "36.4"}, {"2.251", 1, "2.3", "2.3"},
        {"0.049", 1, "0.0", "0.0"},   {"12651.90", 0, "12652", "12652"},
        {"7", 2, "7", "7"},           {"-0.5", 0, "-1", "0"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(D(c.in).Round(c.decimals, MidpointRounding::AwayFromZero).ToString(), c.away) << c.in;
        // Compared as values, so -0.5 rounded to even needs only to equal zero; the line above
        // pins the text as well.
        EXPECT_EQ(D(c.in).Round(c.decimals, MidpointRounding::ToEven), D(c.even)) << c.in;
    }
}

TEST(Decimal, FromDoubleKeepsFifteenSignificantDigits) {
    struct Case {
        double in;
        const char* out;
    };
    // Nine digits before the point leave six after it, hence .123457. 1e-30 lies below the 28th
    // decimal and becomes 0.
    const Case cases[] = {
        {0.1, "0.1"},
        {349.5, "349.5"},
        {0.1 + 0.2, "0.3"},  // 0.30000000000000004 has seventeen digits
        {-1234.5678, "-1234.5678"},
        {1e20, "100000000000000000000"},
        {123456789.123456789, "123456789.123457"},
        {1e-28, "0.0000000000000000000000000001"},
        {1e-30, "0"},
        {0.25, "0.25"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Decimal::FromDouble(c.in).ToString(), c.out) << c.in;
    EXPECT_DOUBLE_EQ(D("12651.9").ToDouble(), 12651.9);
    EXPECT_THROW(Decimal::FromDouble(1e30), std::overflow_error);
    EXPECT_THROW(Decimal::FromDouble(std::numeric_limits<double>::quiet_NaN()), std::overflow_error);
}

TEST(Decimal, ComparesValuesNotScales) {
    EXPECT_EQ(D("1.5"), D("1.50"));
    EXPECT_LT(D("-2"), D("-1.99"));
    EXPECT_GT(D("0.001"), Decimal());
    EXPECT_EQ(D("-0.00"), Decimal());
    EXPECT_EQ(D("1.50").ToString(), "1.50");
    EXPECT_EQ(D("-0.125").ToString(), "-0.125");
}

TEST(Decimal, ProductsAndQuotientsBeyondTwentyEightDecimalsAreRounded) {
    // 1/3 fills the coefficient; the last kept digit is rounded.
    EXPECT_EQ((Decimal(1) / Decimal(3)).ToString(), "0.3333333333333333333333333333");
    EXPECT_EQ((Decimal(2) / Decimal(3)).ToString(), "0.6666666666666666666666666667");
    EXPECT_EQ((Decimal(1) / D("0.001")).ToString(), "1000");
    const Decimal tiny = D("0.00000000000001");  // 1E-14
    EXPECT_EQ((tiny * tiny).ToString(), "0.0000000000000000000000000001");
    // 4E-29 is less than half of the last decimal, 1E-28, and drops to zero, while 6E-29 on the
    // next line rounds up. The zeros still print with 28 decimals.
    EXPECT_EQ((tiny * D("0.000000000000004")).ToString(), "0.0000000000000000000000000000");
    EXPECT_EQ((tiny * D("0.000000000000006")).ToString(), "0.0000000000000000000000000001");
    EXPECT_EQ((tiny * D("0.000000000000005")).ToString(), "0.0000000000000000000000000000");  // tie to even
    EXPECT_THROW(Decimal(1) / Decimal(), std::domain_error);
    const Decimal big = D("79228162514264337593543950335");  // 2^96 - 1
    EXPECT_THROW(big + Decimal(1), std::overflow_error);
    EXPECT_THROW(big * Decimal(2), std::overflow_error);
    EXPECT_EQ((big * D("0.5")).ToString(), "39614081257132168796771975168");  // ...167.5 to even
}

// Texts of any length read as their value rounded at the 28th decimal (ties to even, judged on every digit
// of the text); only a value beyond the range is refused.
TEST(Decimal, ParseReadsLongTexts) {
    // zeros27 puts the next digit at the 28th decimal, the last one kept, and a 5 after that is a
    // tie: 15 goes to 2, 25 stays at 2, and 25 followed much later by a 1 is over the half and
    // goes to 3.
    const std::string zeros70(70, '0'), zeros27(27, '0'), zeros40(40, '0');
    struct Case {
        std::string in;
        const char* out;
    };
    const Case cases[] = {
        {"0." + zeros70 + "1", "0.0000000000000000000000000000"},
        {"-0." + zeros70 + "1", "0.0000000000000000000000000000"},
        {zeros70 + "1", "1"},
        {zeros70 + "1.50", "1.50"},
        {"-" + zeros70 + "42", "-42"},
        {"1." + std::string(70, '3'), "1.3333333333333333333333333333"},
        {"0." + std::string(70, '6'), "0.6666666666666666666666666667"},
        {"0." + zeros27 + "15" + zeros40, "0.0000000000000000000000000002"},
        {"0." + zeros27 + "25" + zeros40, "0.0000000000000000000000000002"},
        {"0." + zeros27 + "25" + zeros40 + "1", "0.0000000000000000000000000003"},
        {"12345678901234567890.1234567890123456789012345678901234567890", "12345678901234567890.123456789"},
        {"79228162514264337593543950335." + zeros70, "79228162514264337593543950335"},
        {"79228162514264337593543950334.5" + zeros40, "79228162514264337593543950334"},
    };
    for (const Case& c : cases) {
        const auto d = Decimal::Parse(c.in);
        ASSERT_TRUE(d.has_value()) << c.in;
        EXPECT_EQ(d->ToString(), c.out) << c.in;
    }
    // The largest value plus .5 is a tie that rounds to the even 2^96, one past the range. The
    // leading zeros in the last text do not count towards its size.
    for (const std::string& big : std::vector<std::string>{"1" + std::string(29, '0'), std::string(70, '9'),
                                                           "79228162514264337593543950335.5",
                                                           zeros70 + "1" + std::string(29, '0') + ".5"})
        EXPECT_FALSE(Decimal::Parse(big).has_value()) << big;
}

TEST(Decimal, ParseRefusesWhatIsNotADecimal) {
    for (const char* bad : {"", "-", ".", "1e5", "1,5", " 1", "1.2.3", "abc"})
        EXPECT_FALSE(Decimal::Parse(bad).has_value()) << bad;
    // A plus sign and a point with digits on just one side are accepted, unlike the blanks,
    // exponents and commas above.
    EXPECT_EQ(D("+5.").ToString(), "5");
    EXPECT_EQ(D(".5").ToString(), "0.5");
}

}  // namespace
}  // namespace tommerly::core
