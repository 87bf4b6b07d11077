#pragma once

#include <charconv>

namespace tommerly::core {

// std::from_chars for a double, correctly rounded, in the "C" form (a '.' point, no locale). The standard
// library of the web build has no floating-point from_chars; there the C library's strtod stands in, which
// rounds correctly too. result_out_of_range comes back, as from from_chars, when the value overflows to
// infinity or underflows to zero; v is then left as it was.
std::from_chars_result FromCharsDouble(const char* first, const char* last, double& v);

}  // namespace tommerly::core
