#pragma once

#include <cstdint>
#include <string_view>

namespace tommerly::core {

enum class Verdict : int32_t { None = 0, Godkjent = 1, Avvik = 2 };

// The members' names in the stored and sent formats.
inline constexpr std::string_view VerdictNames[] = {"None", "Godkjent", "Avvik"};

}  // namespace tommerly::core
