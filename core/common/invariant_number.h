#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/common/decimal.h"

namespace tommerly::core {

// Numbers written and read the culture-independent way: "." as decimal point, "-" as minus, no grouping.
class InvariantNumber {
  public:
    // The shortest text that reads back as the same double ("R"): 42, 0.1, 1E+15, 1E-05, 1.5E+300, -0,
    // NaN, Infinity. Fixed notation while the point falls within the digits (at least 15 places) and at
    // most three zeros follow it; exponents carry a sign and at least two digits.
    static std::string RoundTrip(double v);
    // Custom "0.#" / "0.##": at most `maxDecimals` decimals, trailing zeros dropped. A double is first taken
    // to 15 significant digits, then rounded with halves away from zero (2.25 → 2.3, 0.15 → 0.2); a
    // decimal is rounded exactly. A value that rounds to zero has no sign.
    static std::string UpTo(double v, int maxDecimals);
    static std::string UpTo(const Decimal& v, int maxDecimals);
    // "F0", "F1", "F2": exactly `decimals` decimals, the exact binary value rounded with ties away from
    // zero, as a person reading a measurement expects (8.5 → "9", 0.0625 → "0.063", but 2.675, which lies
    // below the half in binary, → "2.67"). A value that rounds to zero has no sign.
    static std::string Fixed(double v, int decimals);
    // "x4": lowercase hexadecimal, at least four digits.
    static std::string Hex4(uint32_t v);

    // Float style: optional white space, an optional sign, digits with an optional point (".5" and "5."
    // count, "." alone does not), an optional exponent, optional white space; or NaN / Infinity with an
    // optional sign, any letter case. Too large a value gives an infinity, as the standard parser does.
    static std::optional<double> ParseDouble(std::string_view s);
    // Integer style: optional white space, an optional sign, digits, optional white space; out of range
    // fails.
    static std::optional<int32_t> ParseInt32(std::string_view s);
    static std::optional<int64_t> ParseInt64(std::string_view s);
};

}  // namespace tommerly::core
