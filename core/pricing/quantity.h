#pragma once

#include <cstdint>
#include <map>

namespace tommerly::core {

// A quantity taken from the building model.
enum class Quantity : int32_t {
    None = 0,
    VeggArealM2 = 1,  // wall area, m²
    GulvArealM2 = 2,  // floor area, m²
    TakArealM2 = 3,   // roof area, m²
    AntallVinduer = 4,
    AntallDorer = 5,
};

// Quantities of one model. A quantity missing from the map is unknown, which is not the same as zero.
using Quantities = std::map<Quantity, double>;

}  // namespace tommerly::core
