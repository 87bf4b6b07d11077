#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "core/common/decimal.h"

namespace tommerly::app {

// How the check screen writes and reads numbers. Everything it shows carries a decimal comma, whatever the
// device's decimal mark; what the user types may use a comma or a point.
class CheckNumberFormat {
  public:
    // Steps and typed values: a whole number without decimals, otherwise one decimal (halves away from
    // zero), in the device's number format with the point turned into a comma: 10 → "10", 2.5 → "2,5".
    static std::string Float(double v);
    // Sizes and tolerances: rounded to one decimal with ties to even, in the shortest invariant form, with
    // a decimal comma: 1190 → "1190", 47.5 → "47,5".
    static std::string Double(double v);
    // Whole kroner grouped the Norwegian way, followed by " kr".
    static std::string Money(const core::Decimal& v);
    // A typed number: every comma becomes a point, then the invariant float style (white space around, a
    // sign, a decimal point and an exponent allowed). Absent when it does not parse or is not finite.
    static std::optional<double> ReadTyped(std::string_view text);
};

}  // namespace tommerly::app
