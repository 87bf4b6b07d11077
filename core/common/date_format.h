#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "core/common/date_time_offset.h"

namespace tommerly::core {

// Date-time texts, culture-independent. Every pattern shows the value's own clock reading at its own offset.
class DateFormat {
  public:
    // "o": 2025-03-14T09:26:53.5897932+01:00 (seven fractional digits, the offset as ±hh:mm).
    static std::string RoundTrip(const DateTimeOffset& t);
    // Reads the round-trip form back to the tick, keeping its offset. Also takes ISO 8601 texts with fewer
    // fractional digits or none, without seconds, with "Z" for UTC, with a space for the "T" and with an
    // offset written ±hh, ±hhmm or ±hh:mm. A text without an offset is refused: the core knows no time
    // zone to put it in.
    static std::optional<DateTimeOffset> ParseRoundTrip(std::string_view s);

    static std::string DayMonthYear(const DateTimeOffset& t);    // dd.MM.yyyy
    static std::string DayMonth(const DateTimeOffset& t);        // dd.MM
    static std::string HourMinute(const DateTimeOffset& t);      // HH:mm
    static std::string DateHourMinute(const DateTimeOffset& t);  // yyyy-MM-dd HH:mm
};

}  // namespace tommerly::core
