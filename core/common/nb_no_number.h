#pragma once

#include <string>
#include <string_view>

#include "core/common/decimal.h"

namespace tommerly::core {

// Norwegian (nb-NO) number text, the same on every device.
class NbNoNumber {
  public:
    static constexpr const char* GroupSeparator = "\u00A0";  // no-break space
    static constexpr const char* MinusSign = "\u2212";

    // A whole number with its thousands grouped: 2562500 → "2 562 500" (no-break spaces), −1500 →
    // "−1 500". Decimals are rounded away, halves away from zero.
    static std::string Whole(const Decimal& v);
    // The text with every "." turned into the decimal comma; nothing else changes, a "-" included.
    static std::string WithDecimalComma(std::string_view s);
};

}  // namespace tommerly::core
