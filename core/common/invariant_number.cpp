#include "core/common/invariant_number.h"

#include <fmt/format.h>

#include <charconv>
#include <cmath>
#include <limits>

#include "core/common/from_chars_double.h"
#include "core/common/unicode.h"

namespace tommerly::core {
namespace {

// A positive finite double as significant digits (no leading or trailing zeros) and the position of the
// decimal point relative to the first digit: value = 0.digits × 10^point.
struct Digits {
    std::string digits;
    int point = 0;
};

Digits Split(const std::string& text) {
    Digits d;
    const size_t e = text.find_first_of("eE");
    const std::string mantissa = text.substr(0, e);
    const int exponent = e == std::string::npos ? 0 : std::stoi(text.substr(e + 1));
    int intDigits = 0;
    bool seenPoint = false;
    for (const char c : mantissa) {
        if (c == '.') {
            seenPoint = true;
            continue;
        }
        if (!seenPoint) ++intDigits;
        d.digits.push_back(c);
    }
    d.point = intDigits + exponent;
    size_t lead = 0;
    while (lead + 1 < d.digits.size() && d.digits[lead] == '0')
        ++lead;
    d.digits.erase(0, lead);
    d.point -= static_cast<int>(lead);
    while (d.digits.size() > 1 && d.digits.back() == '0')
        d.digits.pop_back();
    return d;
}

std::string FixedFromDigits(const std::string& digits, int point) {
    const int n = static_cast<int>(digits.size());
    if (point <= 0) return "0." + std::string(static_cast<size_t>(-point), '0') + digits;
    if (point >= n) return digits + std::string(static_cast<size_t>(point - n), '0');
    return digits.substr(0, static_cast<size_t>(point)) + "." + digits.substr(static_cast<size_t>(point));
}

// Whether the exact binary value of `v` lies halfway between two numbers of `decimals` decimals. Written as
// m × 2^e with m odd, a value with e < 0 has exactly −e decimals and the last one is 5 (m × 5^−e is odd), so
// it is a tie exactly when −e is one more than `decimals`.
bool IsTieAt(double v, int decimals) {
    if (v == 0 || !std::isfinite(v)) return false;
    int exponent = 0;
    const double fraction = std::frexp(std::fabs(v), &exponent);  // in [0.5, 1)
    auto mantissa = static_cast<uint64_t>(std::ldexp(fraction, 64));
    int e = exponent - 64;
    while ((mantissa & 1) == 0) {
        mantissa >>= 1;
        ++e;
    }
    return e == -(decimals + 1);
}

// Adds one unit in the last place to the magnitude of a fixed-notation number text.
void StepAwayFromZero(std::string& text) {
    const size_t first = text.front() == '-' ? 1 : 0;
    for (size_t i = text.size(); i-- > first;) {
        if (text[i] == '.') continue;
        if (text[i] != '9') {
            ++text[i];
            return;
        }
        text[i] = '0';
    }
    text.insert(first, 1, '1');
}

template <typename T>
std::optional<T> ParseInteger(std::string_view s) {
    s = Unicode::TrimAscii(s);
    if (s.empty()) return std::nullopt;
    if (s.front() == '+') s.remove_prefix(1);
    if (s.empty() || s.front() == '+') return std::nullopt;
    T v{};
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (ec != std::errc() || end != s.data() + s.size()) return std::nullopt;
    if (s.front() == '-' && s.size() == 1) return std::nullopt;
    return v;
}

}  // namespace

std::string InvariantNumber::RoundTrip(double v) {
    if (std::isnan(v)) return "NaN";
    if (std::isinf(v)) return v > 0 ? "Infinity" : "-Infinity";
    const std::string sign = std::signbit(v) ? "-" : "";
    if (v == 0) return sign + "0";
    const Digits d = Split(fmt::format("{}", std::fabs(v)));
    const int n = static_cast<int>(d.digits.size());
    const int widest = std::max(n, 15);
    if (d.point > widest || d.point < -3) {
        std::string out = sign + d.digits.substr(0, 1);
        if (n > 1) out += "." + d.digits.substr(1);
        const int exponent = d.point - 1;
        return out + fmt::format("E{}{:02}", exponent < 0 ? '-' : '+', std::abs(exponent));
    }
    return sign + FixedFromDigits(d.digits, d.point);
}

std::string InvariantNumber::UpTo(double v, int maxDecimals) {
    if (std::isnan(v)) return "NaN";
    if (std::isinf(v)) return v > 0 ? "Infinity" : "-Infinity";
    if (v == 0) return "0";
    Digits d = Split(fmt::format("{:.14e}", std::fabs(v)));
    // Keep the digits up to `maxDecimals` after the point, rounding the first dropped digit half up.
    const int keep = d.point + maxDecimals;
    if (keep < 0) return "0";
    if (keep < static_cast<int>(d.digits.size())) {
        const bool up = d.digits[static_cast<size_t>(keep)] >= '5';
        d.digits.resize(static_cast<size_t>(keep));
        if (up) {
            int i = keep - 1;
            while (i >= 0 && d.digits[static_cast<size_t>(i)] == '9')
                d.digits[static_cast<size_t>(i--)] = '0';
            if (i < 0) {
                d.digits.insert(d.digits.begin(), '1');
                ++d.point;
            } else {
                ++d.digits[static_cast<size_t>(i)];
            }
        }
        while (!d.digits.empty() && d.digits.back() == '0')
            d.digits.pop_back();
        if (d.digits.empty()) return "0";
    }
    return (v < 0 ? "-" : "") + FixedFromDigits(d.digits, d.point);
}

std::string InvariantNumber::UpTo(const Decimal& v, int maxDecimals) {
    const Decimal r = v.Round(maxDecimals, MidpointRounding::AwayFromZero);
    if (r.IsZero()) return "0";
    std::string text = r.ToString();
    if (text.find('.') != std::string::npos) {
        while (text.back() == '0')
            text.pop_back();
        if (text.back() == '.') text.pop_back();
    }
    return text;
}

std::string InvariantNumber::Fixed(double v, int decimals) {
    if (std::isnan(v)) return "NaN";
    if (std::isinf(v)) return v > 0 ? "Infinity" : "-Infinity";
    if (decimals < 0) decimals = 0;
    std::string out;
    if (IsTieAt(v, decimals)) {
        // The exact value has one decimal more than asked, a 5; drop it and step the rest away from zero.
        out = fmt::format("{:.{}f}", v, decimals + 1);
        out.pop_back();
        if (out.back() == '.') out.pop_back();
        StepAwayFromZero(out);
    } else {
        out = fmt::format("{:.{}f}", v, decimals);  // correctly rounded; no tie is left to decide
    }
    // What rounds to zero has no sign: a text never reads "-0".
    if (out.front() == '-' && out.find_first_not_of("0.", 1) == std::string::npos) out.erase(0, 1);
    return out;
}

std::string InvariantNumber::Hex4(uint32_t v) {
    return fmt::format("{:04x}", v);
}

std::optional<double> InvariantNumber::ParseDouble(std::string_view s) {
    s = Unicode::TrimAscii(s);
    if (s.empty()) return std::nullopt;
    bool negative = false;
    std::string_view body = s;
    if (body.front() == '+' || body.front() == '-') {
        negative = body.front() == '-';
        body.remove_prefix(1);
    }
    if (Unicode::EqualsIgnoringAsciiCase(body, "infinity"))
        return negative ? -std::numeric_limits<double>::infinity() : std::numeric_limits<double>::infinity();
    if (Unicode::EqualsIgnoringAsciiCase(body, "nan")) return std::numeric_limits<double>::quiet_NaN();

    // Validate the shape first; from_chars then does the correctly rounded conversion.
    size_t i = 0;
    int intDigits = 0, fracDigits = 0, leadingZeros = 0;
    bool nonZero = false;
    while (i < body.size() && body[i] >= '0' && body[i] <= '9') {
        if (body[i] != '0') nonZero = true;
        if (!nonZero) ++leadingZeros;
        ++intDigits;
        ++i;
    }
    int zerosAfterPoint = 0;
    if (i < body.size() && body[i] == '.') {
        ++i;
        while (i < body.size() && body[i] >= '0' && body[i] <= '9') {
            if (body[i] != '0' && !nonZero) {
                nonZero = true;
            } else if (!nonZero) {
                ++zerosAfterPoint;
            }
            ++fracDigits;
            ++i;
        }
    }
    if (intDigits + fracDigits == 0) return std::nullopt;
    long long exponent = 0;
    if (i < body.size() && (body[i] == 'e' || body[i] == 'E')) {
        ++i;
        bool expNegative = false;
        if (i < body.size() && (body[i] == '+' || body[i] == '-')) expNegative = body[i++] == '-';
        const size_t expStart = i;
        while (i < body.size() && body[i] >= '0' && body[i] <= '9') {
            if (exponent < 1'000'000'000) exponent = exponent * 10 + (body[i] - '0');
            ++i;
        }
        if (i == expStart) return std::nullopt;
        if (expNegative) exponent = -exponent;
    }
    if (i != body.size()) return std::nullopt;
    const double zero = negative ? -0.0 : 0.0;
    if (!nonZero) return zero;

    double v = 0;
    const auto [end, ec] = FromCharsDouble(body.data(), body.data() + body.size(), v);
    if (ec == std::errc::result_out_of_range) {
        // Decimal position of the first significant digit decides between overflow and underflow.
        const long long magnitude =
            (intDigits - leadingZeros > 0 ? intDigits - leadingZeros : -zerosAfterPoint) + exponent;
        if (magnitude > 0)
            return negative ? -std::numeric_limits<double>::infinity()
                            : std::numeric_limits<double>::infinity();
        return zero;
    }
    if (ec != std::errc() || end != body.data() + body.size()) return std::nullopt;
    return negative ? -v : v;
}

std::optional<int32_t> InvariantNumber::ParseInt32(std::string_view s) {
    return ParseInteger<int32_t>(s);
}

std::optional<int64_t> InvariantNumber::ParseInt64(std::string_view s) {
    return ParseInteger<int64_t>(s);
}

}  // namespace tommerly::core
