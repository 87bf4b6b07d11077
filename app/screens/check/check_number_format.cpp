/*
 * Formats numbers by two separate rounding paths and parses typed ones. Float ends in the device's
 * format and Double in the invariant one, and both then swap the point for a comma.
 */
#include "app/screens/check/check_number_format.h"

#include <cmath>

#include "core/common/device_culture.h"
#include "core/common/invariant_number.h"
#include "core/common/nb_no_number.h"
#include "core/common/round_half_even.h"
#include "core/pricing/quote_line.h"

namespace tommerly::app {

namespace {

std::string Shown(std::string_view invariant) {
    return core::NbNoNumber::WithDecimalComma(core::DeviceCulture::Localise(invariant));
}

}  // namespace

std::string CheckNumberFormat::Float(double v) {
    if (!std::isfinite(v)) return Shown(core::InvariantNumber::RoundTrip(v));
    // From 1e15 up, 15 significant digits no longer reach the decimals, so none are shown.
    if (v == std::trunc(v) || std::abs(v) >= 1e15) return Shown(core::InvariantNumber::Fixed(v, 0));
    // "0.0": the value to 15 significant digits, then one decimal, halves away from zero, the zero kept.
    const core::Decimal one = core::Decimal::FromDouble(v).Round(1, core::MidpointRounding::AwayFromZero);
    std::string text = one.ToString();
    // 2.04 rounds to 2 and shows as "2,0", while an exact 2 has already left above as "2".
    if (text.find('.') == std::string::npos) text += ".0";
    if (text == "-0.0") text = "0.0";
    return Shown(text);
}

std::string CheckNumberFormat::Double(double v) {
    // Ties differ from Float: 0.25 gives "0,2" here and "0,3" there.
    return core::NbNoNumber::WithDecimalComma(core::InvariantNumber::RoundTrip(core::RoundHalfEven(v, 1)));
}

std::string CheckNumberFormat::Money(const core::Decimal& v) {
    return core::QuoteLine::Kr(v);
}

std::optional<double> CheckNumberFormat::ReadTyped(std::string_view text) {
    std::string s(text);
    for (char& c : s)
        if (c == ',') c = '.';
    const std::optional<double> v = core::InvariantNumber::ParseDouble(s);
    if (!v || !std::isfinite(*v)) return std::nullopt;
    return v;
}

}  // namespace tommerly::app
