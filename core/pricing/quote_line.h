#pragma once

#include <string>

#include "core/common/decimal.h"
#include "core/pricing/price_kind.h"

namespace tommerly::core {

// One priced option of a quote.
struct QuoteLine {
    std::string OptionId;
    std::string LabelNo;
    PriceKind Kind = PriceKind::Fast;
    Decimal UnitAmount;        // the option's amount: kroner, kroner per unit, or percent
    double QuantityValue = 0;  // the quantity used; 0 when none
    std::string QuantityLabelNo;
    std::string PerUnitLabelNo;  // the unit word after "per": "vindu" where QuantityLabelNo is "vinduer"
    bool QuantityKnown = true;   // false only on a per-unit line whose quantity the model does not give
    Decimal AmountExMva;

    // The line as one Norwegian sentence; the one-decimal numbers use the device's decimal mark.
    std::string TextNo() const;
    // Whole kroner grouped the Norwegian way: "12 652 kr" (no-break space), halves away from zero.
    static std::string Kr(const Decimal& v);
};

}  // namespace tommerly::core
