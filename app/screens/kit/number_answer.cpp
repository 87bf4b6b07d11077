#include "app/screens/kit/number_answer.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include "core/common/device_culture.h"
#include "core/common/invariant_number.h"

namespace tommerly::app {

std::string NumberAnswer::Text(float v) {
    std::string invariant;
    if (std::isnan(v)) {
        invariant = "NaN";
    } else if (std::isinf(v)) {
        invariant = v > 0 ? "∞" : "-∞";
    } else {
        // The float's own shortest digits, read back as a double so that the invariant form writes them
        // (and not the double's longer tail).
        const double shortest = core::InvariantNumber::ParseDouble(fmt::format("{}", v)).value_or(v);
        invariant = core::InvariantNumber::RoundTrip(shortest);
    }
    std::string out = core::DeviceCulture::Localise(invariant);
    std::replace(out.begin(), out.end(), '.', ',');
    return out;
}

NumberAnswer NumberAnswer::Read(std::optional<std::string_view> text, const NumberRequest& r) {
    std::string s(text.value_or(""));
    std::replace(s.begin(), s.end(), ',', '.');
    const std::optional<double> parsed = core::InvariantNumber::ParseDouble(s);
    NumberAnswer a;
    // Not a number, or NaN: a NaN step would pass both limit checks and move nothing ever again.
    if (!parsed || std::isnan(*parsed)) {
        a.Outcome = Kind::NotANumber;
        a.Refusal = "Skjønte ikke tallet. Skriv for eksempel 3480 eller 0,1.";
        return a;
    }
    // Compared as the float it will be kept as, so the limits themselves pass.
    const double d = *parsed;
    const float value = std::abs(d) > double(std::numeric_limits<float>::max())
                            ? std::copysign(std::numeric_limits<float>::infinity(), float(d > 0 ? 1 : -1))
                            : static_cast<float>(d);
    const std::string unit = " " + r.Unit;
    if (value < r.Lo) {
        a.Outcome = Kind::TooFine;
        a.Refusal =
            Text(value) + unit + " er finere enn AR klarer å uttrykke. Minst " + Text(r.Lo) + unit + ".";
    } else if (value > r.Hi) {
        a.Outcome = Kind::TooLarge;
        a.Refusal =
            Text(value) + unit + " er så stort at tallene mister presisjon. Plasser på nytt i stedet.";
    } else {
        a.Outcome = Kind::Accepted;
        a.Value = value;
    }
    return a;
}

}  // namespace tommerly::app
