#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "core/common/date_time_offset.h"
#include "core/common/decimal.h"
#include "core/pricing/tilvalg_option.h"

namespace tommerly::core {

// A firm's prices: base price, VAT rate and the options, valid for a period.
struct PriceList {
    std::string Id;
    std::string BusinessId;  // the selling firm; empty means any firm
    std::string Version;
    DateTimeOffset ValidFrom = DateTimeOffset::MinValue();
    DateTimeOffset ValidTo = DateTimeOffset::MaxValue();  // exclusive
    Decimal MvaRate = Decimal::FromScaled(25, 2);
    Decimal BasePriceExMva;
    std::vector<TilvalgOption> Options;

    bool ValidAt(const DateTimeOffset& t) const { return t >= ValidFrom && t < ValidTo; }
    // The first option with exactly this id, or nullptr.
    const TilvalgOption* Option(std::string_view id) const;
};

}  // namespace tommerly::core
