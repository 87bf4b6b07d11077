#pragma once

#include <cstdint>

namespace tommerly::core {

// How an option is priced.
enum class PriceKind : int32_t {
    Fast = 0,      // a fixed amount
    PerEnhet = 1,  // an amount per unit of a quantity measured on the model
    Prosent = 2,   // a percentage of the base price or of an option group's total
};

}  // namespace tommerly::core
