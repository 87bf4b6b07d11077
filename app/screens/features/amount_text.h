#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "core/common/decimal.h"

namespace tommerly::app {

// A price-list amount as it is typed into a field of the price settings and as the field shows it.
class AmountText {
  public:
    // The amount the text gives, or nothing when it gives none a price list may hold. White space around
    // the number, a leading "+" or "-", digits grouped by spaces ("12 500", also no-break and narrow
    // no-break spaces) and one decimal mark are read. The decimal mark is "." or ",": the field sits on a
    // Norwegian decimal keyboard, whose key is the comma, so "12,5" must be twelve and a half and never 125.
    // A negative amount, letters, an empty text or a second decimal mark give nothing; "-0" is zero.
    static std::optional<core::Decimal> Parse(std::string_view text);
    // As the field shows an amount: at most two decimals, trailing zeros dropped, with the device's decimal
    // mark, so that it reads as the user types it ("349,5", "12000", "0,25" on a Norwegian phone).
    static std::string Format(const core::Decimal& amount);
};

}  // namespace tommerly::app
