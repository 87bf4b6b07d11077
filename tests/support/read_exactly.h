#pragma once

#include <cstddef>

namespace tommerly::testing {

// Reads exactly `size` bytes from `fd` into `into`, going on after interrupted reads; false when the writer
// went away first (a killed child's pipe). For the fixed-size reports crash tests send over a pipe.
bool ReadExactly(int fd, void* into, size_t size);

}  // namespace tommerly::testing
