/*
 * Adds up the option lines and picks out the per-unit ones still lacking a quantity, whose number
 * the headline appends to the total.
 */
#include "core/pricing/quote.h"

namespace tommerly::core {

Decimal Quote::OptionsExMva() const {
    Decimal sum;
    for (const auto& l : Lines)
        sum += l.AmountExMva;
    return sum;
}

// The pointers refer into Lines, so they hold only while that vector is unchanged.
std::vector<const QuoteLine*> Quote::Unpriced() const {
    std::vector<const QuoteLine*> out;
    for (const auto& l : Lines)
        if (l.Kind == PriceKind::PerEnhet && !l.QuantityKnown) out.push_back(&l);
    return out;
}

std::string Quote::HeadlineNo() const {
    std::string text = "Estimat i alt: " + QuoteLine::Kr(TotalIncMva()) + " inkl. mva";
    const size_t unpriced = Unpriced().size();
    if (unpriced > 0) text += " — " + std::to_string(unpriced) + " tilvalg mangler mengde";
    return text;
}

}  // namespace tommerly::core
