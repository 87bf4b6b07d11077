#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "core/common/decimal.h"

namespace tommerly::core {

// One show house as a seller presents it.
struct SalesHouse {
    std::string Id;
    std::string NavnNo;
    std::string AdresseNo;
    std::optional<Decimal> FraIncMva;  // from-price including VAT
    int32_t Tilvalg = 0;               // options offered to customers
};

}  // namespace tommerly::core
