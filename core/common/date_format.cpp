#include "core/common/date_format.h"

#include <fmt/format.h>

#include <stdexcept>

#include "core/common/unicode.h"

namespace tommerly::core {
namespace {

class Scanner {
  public:
    explicit Scanner(std::string_view s) : _s(s) {}
    bool AtEnd() const { return _i >= _s.size(); }
    char Peek() const { return AtEnd() ? '\0' : _s[_i]; }
    bool Take(char c) {
        if (Peek() != c) return false;
        ++_i;
        return true;
    }
    // Exactly `n` digits.
    bool Number(int n, int& out) {
        out = 0;
        for (int k = 0; k < n; ++k) {
            const char c = Peek();
            if (c < '0' || c > '9') return false;
            out = out * 10 + (c - '0');
            ++_i;
        }
        return true;
    }
    int DigitsAhead() const {
        int n = 0;
        while (_i + static_cast<size_t>(n) < _s.size() && _s[_i + static_cast<size_t>(n)] >= '0' &&
               _s[_i + static_cast<size_t>(n)] <= '9')
            ++n;
        return n;
    }
    void SkipWhite() {
        while (!AtEnd() && Unicode::IsAsciiWhiteSpace(Peek()))
            ++_i;
    }

  private:
    std::string_view _s;
    size_t _i = 0;
};

}  // namespace

std::string DateFormat::RoundTrip(const DateTimeOffset& t) {
    const int offset = t.OffsetMinutes();
    const int absOffset = offset < 0 ? -offset : offset;
    return fmt::format("{:04}-{:02}-{:02}T{:02}:{:02}:{:02}.{:07}{}{:02}:{:02}", t.Year(), t.Month(), t.Day(),
                       t.Hour(), t.Minute(), t.Second(), t.FractionTicks(), offset < 0 ? '-' : '+',
                       absOffset / 60, absOffset % 60);
}

std::optional<DateTimeOffset> DateFormat::ParseRoundTrip(std::string_view s) {
    Scanner in(s);
    in.SkipWhite();
    int year, month, day, hour, minute, second = 0;
    if (!in.Number(4, year) || !in.Take('-') || !in.Number(2, month) || !in.Take('-') || !in.Number(2, day))
        return std::nullopt;
    if (!in.Take('T') && !in.Take(' ')) return std::nullopt;
    if (!in.Number(2, hour) || !in.Take(':') || !in.Number(2, minute)) return std::nullopt;
    int64_t fraction = 0;
    if (in.Take(':')) {
        if (!in.Number(2, second)) return std::nullopt;
        if (in.Take('.')) {
            const int n = in.DigitsAhead();
            if (n < 1 || n > 7) return std::nullopt;
            int digits;
            in.Number(n, digits);
            fraction = digits;
            for (int k = n; k < 7; ++k)
                fraction *= 10;
        }
    }
    int offsetMinutes = 0;
    if (!in.Take('Z')) {
        const char sign = in.Peek();
        if (sign != '+' && sign != '-') return std::nullopt;
        in.Take(sign);
        int oh, om = 0;
        if (!in.Number(2, oh)) return std::nullopt;
        if (in.Take(':')) {
            if (!in.Number(2, om)) return std::nullopt;
        } else if (in.DigitsAhead() == 2) {
            in.Number(2, om);
        }
        if (om > 59) return std::nullopt;
        offsetMinutes = (oh * 60 + om) * (sign == '-' ? -1 : 1);
    }
    in.SkipWhite();
    if (!in.AtEnd()) return std::nullopt;
    try {
        return DateTimeOffset::FromParts(year, month, day, hour, minute, second,
                                         TimeSpan::FromMinutes(offsetMinutes), fraction);
    } catch (const std::out_of_range&) {
        return std::nullopt;
    }
}

std::string DateFormat::DayMonthYear(const DateTimeOffset& t) {
    return fmt::format("{:02}.{:02}.{:04}", t.Day(), t.Month(), t.Year());
}

std::string DateFormat::DayMonth(const DateTimeOffset& t) {
    return fmt::format("{:02}.{:02}", t.Day(), t.Month());
}

std::string DateFormat::HourMinute(const DateTimeOffset& t) {
    return fmt::format("{:02}:{:02}", t.Hour(), t.Minute());
}

std::string DateFormat::DateHourMinute(const DateTimeOffset& t) {
    return fmt::format("{:04}-{:02}-{:02} {:02}:{:02}", t.Year(), t.Month(), t.Day(), t.Hour(), t.Minute());
}

}  // namespace tommerly::core
