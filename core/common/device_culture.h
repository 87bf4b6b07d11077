#pragma once

#include <string>
#include <string_view>

#include "core/common/decimal.h"

namespace tommerly::core {

// The number conventions of the phone's own language setting, which the app reads once at start and hands
// in here; until then the invariant ones hold. Only texts meant for the device's reader use this; stored
// numbers are always invariant.
class DeviceCulture {
  public:
    static void Set(std::string decimalMark, std::string negativeSign);
    static void Reset() { Set(".", "-"); }
    static const std::string& DecimalMark();
    static const std::string& NegativeSign();

    // "0.#" / "0.##" with the device's decimal mark and minus.
    static std::string UpTo(double v, int maxDecimals);
    static std::string UpTo(const Decimal& v, int maxDecimals);
    // An invariant number text with the device's decimal mark for "." and its minus for "-".
    static std::string Localise(std::string_view invariant);
};

}  // namespace tommerly::core
