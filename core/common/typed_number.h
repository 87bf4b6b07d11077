#pragma once

#include <optional>
#include <string_view>

namespace tommerly::core {

// A number as a user types it on the decimal keyboard: every comma reads as the decimal point, then the
// invariant float style (white space around, a sign, a point, an exponent). Only a finite value is a number:
// "1e999", NaN and the infinities are not, so no measured or entered value can be one.
class TypedNumber {
  public:
    static std::optional<double> Parse(std::string_view typed);
};

}  // namespace tommerly::core
