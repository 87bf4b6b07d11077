#pragma once

#include <cstdint>

namespace tommerly::core {

// Where a number comes from.
enum class Fidelity : int32_t {
    Presis = 0,  // the design model
    Skisse = 1,  // a phone scan
};

}  // namespace tommerly::core
