#pragma once

#include <cstdint>

namespace tommerly::core {

// How a measured dimension compares with its tolerance.
enum class Grade : int32_t {
    Ok = 0,       // within the tolerance
    Warn = 1,     // above it, but at most twice it
    Bad = 2,      // above twice the tolerance
    Unknown = 3,  // there was no tolerance to grade against
};

}  // namespace tommerly::core
