#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

#include "core/common/from_chars_double.h"

namespace tommerly::core {
namespace {

// The bits of a double (the web build's standard library has no std::bit_cast).
uint64_t Bits(double d) {
    uint64_t b = 0;
    std::memcpy(&b, &d, sizeof b);
    return b;
}

// The same table runs in the desktop build (std::from_chars) and in the web build (strtod standing in), so a
// difference between the two shows as a failure in one of them.
TEST(FromCharsDouble, ReadsTheTextsTheNumberRulesHandIn) {
    struct Case {
        const char* text;
        std::errc error;
        size_t used;   // characters taken
        double value;  // when no error
    };
    const double inf = std::numeric_limits<double>::infinity();
    const Case cases[] = {
        {"0", std::errc(), 1, 0.0},
        {"-0", std::errc(), 2, -0.0},
        {"1.5", std::errc(), 3, 1.5},
        {"0.1", std::errc(), 3, 0.1},
        {".5", std::errc(), 2, 0.5},
        {"-2400.5", std::errc(), 7, -2400.5},
        {"1e3", std::errc(), 3, 1000.0},
        {"1E-05", std::errc(), 5, 1e-5},
        {"0.30000000000000004", std::errc(), 19, 0.30000000000000004},
        {"1.7976931348623157e308", std::errc(), 22, 1.7976931348623157e308},
        {"4.9e-324", std::errc(), 8, 4.9e-324},  // the smallest subnormal is a value, not an underflow
        {"1e-310", std::errc(), 6, 1e-310},
        {"9007199254740993", std::errc(), 16, 9007199254740992.0},  // ties to even
        {"12,5", std::errc(), 2, 12.0},                             // a comma ends the number
        {"7x", std::errc(), 1, 7.0},
        {"1e400", std::errc::result_out_of_range, 5, inf},
        {"-1e400", std::errc::result_out_of_range, 6, -inf},
        {"1e-400", std::errc::result_out_of_range, 6, 0.0},
        {"", std::errc::invalid_argument, 0, 0.0},
        {"+1", std::errc::invalid_argument, 0, 0.0},
        {" 1", std::errc::invalid_argument, 0, 0.0},
        {"-", std::errc::invalid_argument, 0, 0.0},
        {"e5", std::errc::invalid_argument, 0, 0.0},
    };
    for (const auto& c : cases) {
        const size_t n = std::strlen(c.text);
        const double before = 42.0;
        double v = before;
        const auto [ptr, ec] = FromCharsDouble(c.text, c.text + n, v);
        EXPECT_EQ(ec, c.error) << '"' << c.text << '"';
        if (c.error == std::errc::invalid_argument) {
            EXPECT_EQ(ptr, c.text) << '"' << c.text << '"';
        } else {
            EXPECT_EQ(static_cast<size_t>(ptr - c.text), c.used) << '"' << c.text << '"';
        }
        if (c.error == std::errc()) {
            // Bit for bit: the sign of zero and the last digit of the rounding count.
            EXPECT_EQ(Bits(v), Bits(c.value)) << '"' << c.text << "\" read as " << v;
        } else {
            EXPECT_EQ(v, before) << '"' << c.text << "\" changed the value on an error";
        }
    }
}

// Only the given characters count: the text need not be terminated, and what follows the end is not read.
TEST(FromCharsDouble, StopsAtTheGivenEnd) {
    const char text[] = "12345";
    double v = 0;
    const auto [ptr, ec] = FromCharsDouble(text, text + 3, v);
    EXPECT_EQ(ec, std::errc());
    EXPECT_EQ(ptr, text + 3);
    EXPECT_EQ(v, 123.0);
}

}  // namespace
}  // namespace tommerly::core
