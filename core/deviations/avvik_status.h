#pragma once

#include <cstdint>

namespace tommerly::core {

enum class AvvikStatus : int32_t {
    Apent = 0,       // open, nobody assigned
    Tildelt = 1,     // assigned
    Utbedret = 2,    // fixed, waiting for verification
    Verifisert = 3,  // verified closed
    Akseptert = 4,   // accepted without a fix
};

}  // namespace tommerly::core
