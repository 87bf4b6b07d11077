/*
 * Checks DateTimeOffset as a local clock paired with an offset from UTC. The comparison operators
 * and subtraction work on the instant, SameClockAndOffset looks at both parts, and the calendar
 * getters read the local clock. FromParts throws std::out_of_range when the parts, the offset or
 * the resulting instant fall outside the calendar, and addition does the same past the largest
 * value.
 */
#include "core/common/date_time_offset.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace tommerly::core {
namespace {

TimeSpan Hours(int h) {
    return TimeSpan::FromHours(h);
}

TEST(DateTimeOffset, ComparesInstantsNotClocks) {
    const auto tenAtPlusTwo = DateTimeOffset::FromParts(2026, 5, 4, 10, 0, 0, Hours(2));
    const auto halfNineUtc = DateTimeOffset::FromParts(2026, 5, 4, 9, 30, 0, Hours(0));
    // 10:00 at +02:00 is 08:00 UTC, 90 minutes before 09:30 UTC, though its clock reads later.
    EXPECT_LT(tenAtPlusTwo, halfNineUtc);
    EXPECT_EQ(halfNineUtc - tenAtPlusTwo, TimeSpan::FromMinutes(90));
    EXPECT_EQ(DateTimeOffset::FromParts(2026, 5, 4, 12, 0, 0, Hours(2)),
              DateTimeOffset::FromParts(2026, 5, 4, 10, 0, 0, Hours(0)));
    EXPECT_FALSE(DateTimeOffset::FromParts(2026, 5, 4, 12, 0, 0, Hours(2))
                     .SameClockAndOffset(DateTimeOffset::FromParts(2026, 5, 4, 10, 0, 0, Hours(0))));
}

TEST(DateTimeOffset, CalendarPartsRoundTrip) {
    struct Case {
        int y, mo, d, h, mi, s;
        int64_t frac;
        int offsetMin;
    };
    // The edges are year 1, a leap day with the largest fraction of 9,999,999 ticks, and the last
    // day of year 9999; the 1970 case pairs a single tick with a negative offset.
    const Case cases[] = {{1, 1, 1, 0, 0, 0, 0, 0},
                          {2024, 2, 29, 23, 59, 59, 9'999'999, 60},
                          {9999, 12, 31, 23, 59, 59, 0, 0},
                          {1970, 1, 1, 0, 0, 0, 1, -300},
                          {2026, 12, 23, 6, 43, 42, 1234567, 120}};
    for (const auto& c : cases) {
        const auto v = DateTimeOffset::FromParts(c.y, c.mo, c.d, c.h, c.mi, c.s,
                                                 TimeSpan::FromMinutes(c.offsetMin), c.frac);
        EXPECT_EQ(v.Year(), c.y) << c.y << "-" << c.mo << "-" << c.d;
        EXPECT_EQ(v.Month(), c.mo);
        EXPECT_EQ(v.Day(), c.d);
        EXPECT_EQ(v.Hour(), c.h);
        EXPECT_EQ(v.Minute(), c.mi);
        EXPECT_EQ(v.Second(), c.s);
        EXPECT_EQ(v.FractionTicks(), c.frac);
        EXPECT_EQ(v.OffsetMinutes(), c.offsetMin);
    }
    // .NET's tick count of 2000-01-01T00:00:00 is a fixed, well-known figure.
    EXPECT_EQ(DateTimeOffset::FromParts(2000, 1, 1, 0, 0, 0, Hours(0)).LocalTicks(), 630822816000000000LL);
}

TEST(DateTimeOffset, RefusesValuesOutsideTheCalendar) {
    EXPECT_THROW(DateTimeOffset::FromParts(2023, 2, 29, 0, 0, 0, Hours(0)), std::out_of_range);
    EXPECT_THROW(DateTimeOffset::FromParts(2023, 1, 1, 24, 0, 0, Hours(0)), std::out_of_range);
    EXPECT_THROW(DateTimeOffset::FromParts(2023, 1, 1, 0, 0, 0, Hours(15)), std::out_of_range);
    // The local clock is fine but the instant would fall before year 1.
    EXPECT_THROW(DateTimeOffset::FromParts(1, 1, 1, 0, 0, 0, Hours(2)), std::out_of_range);
    // TimeSpan(1) is a single tick, the smallest step that leaves the range.
    EXPECT_THROW(DateTimeOffset::MaxValue() + TimeSpan(1), std::out_of_range);
}

TEST(DateTimeOffset, SmallestAndLargestBoundEverything) {
    const auto v = DateTimeOffset::FromParts(2026, 1, 1, 0, 0, 0, Hours(-5));
    EXPECT_LT(DateTimeOffset::MinValue(), v);
    EXPECT_GT(DateTimeOffset::MaxValue(), v);
    // 00:00 at -05:00 is 05:00 UTC and so 06:00 at +01:00: ToOffset moves the clock and keeps the
    // instant, while adding a span keeps the offset.
    EXPECT_EQ(v.ToOffset(Hours(1)), v);
    EXPECT_EQ(v.ToOffset(Hours(1)).Hour(), 6);
    EXPECT_EQ((v + TimeSpan::FromHours(8)).Hour(), 8);
}

}  // namespace
}  // namespace tommerly::core
