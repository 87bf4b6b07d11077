#pragma once

#include <string>

#include "core/common/decimal.h"
#include "core/pricing/price_kind.h"
#include "core/pricing/quantity.h"

namespace tommerly::core {

// One option (tilvalg) a firm sells on top of a house's base price.
struct TilvalgOption {
    std::string Id;  // unique in its list
    std::string GroupId;
    std::string LabelNo;
    PriceKind Kind = PriceKind::Fast;
    // Kroner excluding VAT for Fast, kroner per unit for PerEnhet, percent for Prosent.
    Decimal Amount;
    core::Quantity Quantity = core::Quantity::None;  // used by PerEnhet
    // For Prosent: the group whose lines the percentage applies to; empty means the base price.
    std::string PercentOfGroupId;
    bool GuestVisible = true;  // customers and guests may see it
    bool IsStandard = false;   // included in the base price; never priced as a line
};

}  // namespace tommerly::core
