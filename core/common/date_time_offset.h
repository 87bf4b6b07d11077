#pragma once

#include <compare>
#include <cstdint>

#include "core/common/time_span.h"

namespace tommerly::core {

// A local date and time with its offset from UTC, to the 100-ns tick. Equality and ordering compare the
// instants, so 10:00+02:00 is earlier than 09:30+00:00; `SameClockAndOffset` compares the stored parts.
class DateTimeOffset {
  public:
    // Ticks of 9999-12-31T23:59:59.9999999 counted from 0001-01-01T00:00:00.
    static constexpr int64_t MaxTicks = 3'155'378'975'999'999'999LL;
    static constexpr int MaxOffsetMinutes = 14 * 60;

    // 0001-01-01T00:00:00+00:00.
    constexpr DateTimeOffset() = default;

    // `localTicks` counts the local clock from 0001-01-01; throws std::out_of_range when the local or the UTC
    // value leaves 0001..9999 or the offset is beyond ±14 h or not whole minutes.
    DateTimeOffset(int64_t localTicks, TimeSpan offset);

    // From calendar parts; throws std::out_of_range for an impossible date or time.
    static DateTimeOffset FromParts(int year, int month, int day, int hour, int minute, int second,
                                    TimeSpan offset, int64_t fractionTicks = 0);
    // The instant given in UTC ticks, shown at `offset`.
    static DateTimeOffset FromUtcTicks(int64_t utcTicks, TimeSpan offset = TimeSpan::Zero());

    // The smallest and largest values, both at offset zero (the unset start and the open end).
    static constexpr DateTimeOffset MinValue() { return DateTimeOffset(); }
    static DateTimeOffset MaxValue() { return DateTimeOffset(MaxTicks, TimeSpan::Zero()); }

    int64_t LocalTicks() const { return _localTicks; }
    int64_t UtcTicks() const {
        return _localTicks - static_cast<int64_t>(_offsetMinutes) * TimeSpan::TicksPerMinute;
    }
    TimeSpan Offset() const { return TimeSpan::FromMinutes(_offsetMinutes); }
    int OffsetMinutes() const { return _offsetMinutes; }

    int Year() const;
    int Month() const;
    int Day() const;
    int Hour() const;
    int Minute() const;
    int Second() const;
    int Millisecond() const;
    // Ticks below the second, 0..9,999,999.
    int FractionTicks() const;

    // The same instant at another offset.
    DateTimeOffset ToOffset(TimeSpan offset) const;
    DateTimeOffset ToUniversalTime() const { return ToOffset(TimeSpan::Zero()); }

    // Throws std::out_of_range when the result leaves the representable range.
    DateTimeOffset operator+(TimeSpan d) const;
    DateTimeOffset operator-(TimeSpan d) const { return *this + (-d); }
    TimeSpan operator-(const DateTimeOffset& o) const { return TimeSpan(UtcTicks() - o.UtcTicks()); }

    bool operator==(const DateTimeOffset& o) const { return UtcTicks() == o.UtcTicks(); }
    std::strong_ordering operator<=>(const DateTimeOffset& o) const { return UtcTicks() <=> o.UtcTicks(); }
    bool SameClockAndOffset(const DateTimeOffset& o) const {
        return _localTicks == o._localTicks && _offsetMinutes == o._offsetMinutes;
    }

  private:
    struct Civil {
        int year, month, day;
    };
    Civil Date() const;

    int64_t _localTicks = 0;
    int _offsetMinutes = 0;
};

}  // namespace tommerly::core
