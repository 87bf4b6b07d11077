#pragma once

#include <string>
#include <vector>

#include "core/common/date_time_offset.h"
#include "core/common/decimal.h"
#include "core/pricing/quote_line.h"

namespace tommerly::core {

// An estimate: chosen options priced against a price list and the model's quantities, with VAT.
struct Quote {
    static constexpr const char* DisclaimerNo =
        "Uforpliktende estimat. Prisene er veiledende, hentet fra prislisten angitt over, og er ikke et "
        "bindende "
        "tilbud. Endelig pris avtales skriftlig.";

    std::string PriceListId;
    std::string PriceListVersion;
    DateTimeOffset At;
    DateTimeOffset ValidTo;
    Decimal BaseExMva;
    std::vector<QuoteLine> Lines;
    Decimal MvaRate;
    std::vector<std::string> ExclusionsNo{"Tomtekostnader, grunnarbeid og fundamentering",
                                          "Offentlige gebyrer og tilknytning",
                                          "Utvendige arbeider som ikke er vist i modellen"};

    Decimal OptionsExMva() const;
    Decimal TotalExMva() const { return BaseExMva + OptionsExMva(); }
    // Whole kroner, halves away from zero.
    Decimal Mva() const { return (TotalExMva() * MvaRate).RoundWhole(); }
    Decimal TotalIncMva() const { return TotalExMva() + Mva(); }
    // Per-unit lines the model gives no quantity for, in line order.
    std::vector<const QuoteLine*> Unpriced() const;
    std::string HeadlineNo() const;
};

}  // namespace tommerly::core
