#pragma once

#include <string_view>

namespace tommerly::core {

// Whether two person names are the same, ignoring letter case (simple Unicode case mapping, no culture), so
// "Øyvind" and "øyvind" are one person.
bool SamePerson(std::string_view a, std::string_view b);

}  // namespace tommerly::core
