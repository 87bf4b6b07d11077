#pragma once

#include <cstdint>

namespace tommerly::core {

enum class CloseReason : int32_t {
    Utbedret = 0,                  // fixed
    Omprosjektert = 1,             // the design was changed to match
    VerifisertSomSamsvarende = 2,  // verified to conform after all
};

}  // namespace tommerly::core
