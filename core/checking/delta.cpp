#include "core/checking/delta.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <string_view>

#include "core/common/round_half_even.h"

namespace tommerly::core {
namespace {

// A non-negative double in the culture-invariant shortest round-trip form: the fewest digits that read back
// to the same value; plain notation from 0.0001 to below 1E+15, otherwise "1.5E+15" / "1E-05".
std::string InvariantShortest(double v) {
    if (std::isnan(v)) return "NaN";
    if (std::isinf(v)) return "Infinity";
    if (v == 0) return "0";
    char buf[64];
    const auto res = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::scientific);
    const std::string_view sci(buf, static_cast<size_t>(res.ptr - buf));
    const size_t e = sci.find('e');
    std::string digits;
    for (char c : sci.substr(0, e))
        if (c != '.') digits += c;
    const int exponent = std::atoi(std::string(sci.substr(e + 1)).c_str());
    const int point = exponent + 1;  // digits before the decimal point
    if (point > 15 || point < -3) {
        std::string out(1, digits[0]);
        if (digits.size() > 1) out += "." + digits.substr(1);
        const int mag = std::abs(exponent);
        out += exponent < 0 ? "E-" : "E+";
        if (mag < 10) out += '0';
        return out + std::to_string(mag);
    }
    if (point <= 0) return "0." + std::string(static_cast<size_t>(-point), '0') + digits;
    if (digits.size() <= static_cast<size_t>(point))
        return digits + std::string(static_cast<size_t>(point) - digits.size(), '0');
    return digits.substr(0, static_cast<size_t>(point)) + "." + digits.substr(static_cast<size_t>(point));
}

}  // namespace

std::string Delta::Text() const {
    // The sign comes from the unrounded value, so −0.04 still reads as "−0 mm".
    std::string sign;
    if (_deviationMm > 0)
        sign = "+";
    else if (_deviationMm < 0)
        sign = "\u2212";
    const double magnitude = RoundHalfEven(std::fabs(_deviationMm), 1);
    std::string number = InvariantShortest(magnitude);
    for (char& c : number)
        if (c == '.') c = ',';
    return sign + number + " mm";
}

}  // namespace tommerly::core
