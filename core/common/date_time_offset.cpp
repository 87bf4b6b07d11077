#include "core/common/date_time_offset.h"

#include <chrono>
#include <stdexcept>

namespace tommerly::core {
namespace {

// Days from 0001-01-01 to 1970-01-01 in the proleptic Gregorian calendar.
constexpr int64_t DaysTo1970 = 719'162;

bool InRange(int64_t ticks) {
    return ticks >= 0 && ticks <= DateTimeOffset::MaxTicks;
}

}  // namespace

DateTimeOffset::DateTimeOffset(int64_t localTicks, TimeSpan offset) {
    const int64_t t = offset.Ticks();
    if (t % TimeSpan::TicksPerMinute != 0) throw std::out_of_range("offset must be whole minutes");
    const int64_t minutes = t / TimeSpan::TicksPerMinute;
    if (minutes < -MaxOffsetMinutes || minutes > MaxOffsetMinutes)
        throw std::out_of_range("offset must be within 14 hours");
    if (!InRange(localTicks) || !InRange(localTicks - t))
        throw std::out_of_range("date-time outside the years 1 to 9999");
    _localTicks = localTicks;
    _offsetMinutes = static_cast<int>(minutes);
}

DateTimeOffset DateTimeOffset::FromParts(int year, int month, int day, int hour, int minute, int second,
                                         TimeSpan offset, int64_t fractionTicks) {
    using namespace std::chrono;
    const year_month_day ymd{std::chrono::year(year), std::chrono::month(static_cast<unsigned>(month)),
                             std::chrono::day(static_cast<unsigned>(day))};
    if (year < 1 || year > 9999 || !ymd.ok()) throw std::out_of_range("not a calendar date");
    if (hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59 ||
        fractionTicks < 0 || fractionTicks >= TimeSpan::TicksPerSecond)
        throw std::out_of_range("not a time of day");
    const int64_t days = sys_days(ymd).time_since_epoch().count() + DaysTo1970;
    const int64_t ticks = days * TimeSpan::TicksPerDay + hour * TimeSpan::TicksPerHour +
                          minute * TimeSpan::TicksPerMinute + second * TimeSpan::TicksPerSecond +
                          fractionTicks;
    return DateTimeOffset(ticks, offset);
}

DateTimeOffset DateTimeOffset::FromUtcTicks(int64_t utcTicks, TimeSpan offset) {
    return DateTimeOffset(utcTicks + offset.Ticks(), offset);
}

DateTimeOffset::Civil DateTimeOffset::Date() const {
    using namespace std::chrono;
    const int64_t days = _localTicks / TimeSpan::TicksPerDay - DaysTo1970;
    const year_month_day ymd{sys_days(std::chrono::days(days))};
    return {static_cast<int>(ymd.year()), static_cast<int>(static_cast<unsigned>(ymd.month())),
            static_cast<int>(static_cast<unsigned>(ymd.day()))};
}

int DateTimeOffset::Year() const {
    return Date().year;
}
int DateTimeOffset::Month() const {
    return Date().month;
}
int DateTimeOffset::Day() const {
    return Date().day;
}
int DateTimeOffset::Hour() const {
    return static_cast<int>(_localTicks % TimeSpan::TicksPerDay / TimeSpan::TicksPerHour);
}
int DateTimeOffset::Minute() const {
    return static_cast<int>(_localTicks % TimeSpan::TicksPerHour / TimeSpan::TicksPerMinute);
}
int DateTimeOffset::Second() const {
    return static_cast<int>(_localTicks % TimeSpan::TicksPerMinute / TimeSpan::TicksPerSecond);
}
int DateTimeOffset::Millisecond() const {
    return static_cast<int>(_localTicks % TimeSpan::TicksPerSecond / TimeSpan::TicksPerMillisecond);
}
int DateTimeOffset::FractionTicks() const {
    return static_cast<int>(_localTicks % TimeSpan::TicksPerSecond);
}

DateTimeOffset DateTimeOffset::ToOffset(TimeSpan offset) const {
    return FromUtcTicks(UtcTicks(), offset);
}

DateTimeOffset DateTimeOffset::operator+(TimeSpan d) const {
    const int64_t t = _localTicks + d.Ticks();
    if ((d.Ticks() > 0 && t < _localTicks) || (d.Ticks() < 0 && t > _localTicks))
        throw std::out_of_range("date-time outside the years 1 to 9999");
    return DateTimeOffset(t, Offset());
}

}  // namespace tommerly::core
