/*
 * None is the default, and Migration::Plan makes no row for it.
 */
#pragma once

#include <cstdint>

namespace tommerly::core {

enum class Verdict : int32_t { None = 0, Godkjent = 1, Avvik = 2 };

}  // namespace tommerly::core
