/*
 * Checks how date-times turn into text and back: the round-trip form with seven fractional digits,
 * the looser ISO forms the parser accepts, and the short display patterns. At builds the inputs
 * from clock parts plus an offset in minutes. Values read back are compared with
 * SameClockAndOffset, because plain equality also holds for two different clocks that show the
 * same instant.
 */
#include "core/common/date_format.h"

#include <gtest/gtest.h>

namespace tommerly::core {
namespace {

// frac counts ten-millionths of a second, so 5000000 is half a second and 1 prints as .0000001.
DateTimeOffset At(int y, int mo, int d, int h, int mi, int s, int offsetMinutes, int64_t frac = 0) {
    return DateTimeOffset::FromParts(y, mo, d, h, mi, s, TimeSpan::FromMinutes(offsetMinutes), frac);
}

TEST(DateFormat, RoundTripFormWritesSevenFractionalDigitsAndTheOffset) {
    EXPECT_EQ(DateFormat::RoundTrip(At(2025, 3, 14, 9, 26, 53, 60, 5897932)),
              "2025-03-14T09:26:53.5897932+01:00");
    EXPECT_EQ(DateFormat::RoundTrip(At(2026, 1, 2, 3, 4, 5, 0)), "2026-01-02T03:04:05.0000000+00:00");
    EXPECT_EQ(DateFormat::RoundTrip(At(1, 1, 1, 0, 0, 0, 0)), "0001-01-01T00:00:00.0000000+00:00");
    EXPECT_EQ(DateFormat::RoundTrip(At(2026, 6, 30, 23, 59, 59, -570, 1)),
              "2026-06-30T23:59:59.0000001-09:30");
}

TEST(DateFormat, RoundTripFormReadsBackToTheTickWithItsOffset) {
    const DateTimeOffset values[] = {
        At(2025, 3, 14, 9, 26, 53, 60, 5897932), At(2026, 12, 31, 23, 59, 59, 840, 9999999),
        At(2024, 2, 29, 0, 0, 0, -720), DateTimeOffset::MaxValue(), DateTimeOffset::MinValue()};
    for (const auto& v : values) {
        const auto back = DateFormat::ParseRoundTrip(DateFormat::RoundTrip(v));
        ASSERT_TRUE(back.has_value()) << DateFormat::RoundTrip(v);
        EXPECT_TRUE(back->SameClockAndOffset(v)) << DateFormat::RoundTrip(v);
    }
}

TEST(DateFormat, ReadsOtherIsoFormsAndRefusesTheRest) {
    EXPECT_TRUE(DateFormat::ParseRoundTrip("2025-03-14T09:26:53Z")
                    ->SameClockAndOffset(At(2025, 3, 14, 9, 26, 53, 0)));
    // Blanks around the text, a space for the T, missing seconds and an offset without its colon
    // are accepted.
    EXPECT_TRUE(DateFormat::ParseRoundTrip(" 2025-03-14 09:26+0130 ")
                    ->SameClockAndOffset(At(2025, 3, 14, 9, 26, 0, 90)));
    EXPECT_TRUE(DateFormat::ParseRoundTrip("2025-03-14T09:26:53.5-02")
                    ->SameClockAndOffset(At(2025, 3, 14, 9, 26, 53, -120, 5000000)));
    // In order: empty, no time, no offset, 30 February, hour 24, eight fractional digits, an
    // offset past 14 hours, a two-digit year, trailing text, an instant before year 1, a one-digit
    // month, and a point with no digits after it.
    for (const char* bad : {"", "2025-03-14", "2025-03-14T09:26:53", "2025-02-30T00:00:00Z",
                            "2025-03-14T24:00Z", "2025-03-14T09:26:53.12345678Z", "2025-03-14T09:26:53+15:00",
                            "25-03-14T09:26Z", "2025-03-14T09:26:53Zx", "0001-01-01T00:00:00+01:00",
                            "2025-3-14T09:26Z", "2025-03-14T09:26:53.+01:00"})
        EXPECT_FALSE(DateFormat::ParseRoundTrip(bad).has_value()) << bad;
}

TEST(DateFormat, DisplayPatternsShowTheValuesOwnClock) {
    const auto t = At(2026, 5, 4, 7, 5, 9, 120);
    EXPECT_EQ(DateFormat::DayMonthYear(t), "04.05.2026");
    EXPECT_EQ(DateFormat::DayMonth(t), "04.05");
    EXPECT_EQ(DateFormat::HourMinute(t), "07:05");
    EXPECT_EQ(DateFormat::DateHourMinute(t), "2026-05-04 07:05");
    EXPECT_EQ(DateFormat::HourMinute(t.ToUniversalTime()), "05:05");
}

}  // namespace
}  // namespace tommerly::core
