/*
 * Formats lengths and areas at a coarseness set by the fidelity: sketch figures are rounded and
 * prefixed "ca.", exact ones keep millimetres or two decimals.
 */
#include "core/pricing/sketch_rules.h"

#include <cmath>

#include "core/common/invariant_number.h"
#include "core/common/nb_no_number.h"

namespace tommerly::core {
namespace {

// Halves away from zero.
double RoundAway(double v) {
    return std::round(v);
}

}  // namespace

std::string SketchRules::Comma(std::string_view s) {
    return NbNoNumber::WithDecimalComma(s);
}

std::string SketchRules::LengthNo(double mm, Fidelity f) {
    if (!std::isfinite(mm)) return "—";
    if (f == Fidelity::Skisse) {
        // 1250 mm is 12.5 steps of 10 cm, rounds to 13 and prints as "ca. 1,3 m".
        const double metres = RoundAway(mm / RoundingMm) / 10;
        return "ca. " + Comma(InvariantNumber::Fixed(metres, 1)) + " m";
    }
    return InvariantNumber::Fixed(RoundAway(mm), 0) + " mm";
}

std::string SketchRules::AreaNo(double m2, Fidelity f) {
    if (!std::isfinite(m2)) return "—";
    if (f == Fidelity::Presis) return Comma(InvariantNumber::Fixed(m2, 2)) + " m²";
    // 12.3 doubles to 24.6, rounds to 25 and gives 12,5; 12.2 gives 24 and prints as 12 without a
    // decimal.
    const double halves = RoundAway(2 * m2) / 2;
    const bool fraction = halves != std::floor(halves);
    return "ca. " + Comma(InvariantNumber::Fixed(halves, fraction ? 1 : 0)) + " m²";
}

}  // namespace tommerly::core
