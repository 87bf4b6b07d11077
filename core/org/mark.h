#pragma once

#include <cstdint>

namespace tommerly::core {

// How an element stands on arrival at the site, from its current verdict.
enum class Mark : int32_t { Ukjent = 0, Godkjent = 1, Avvik = 2 };

}  // namespace tommerly::core
