#pragma once

#include <cstddef>
#include <cstdint>

namespace tommerly::bench {

// Counts heap allocations and live heap bytes of the whole process (the benchmark program replaces the global
// operator new and delete; see alloc_counter.cpp).
struct AllocCounter {
    static uint64_t Allocations();
    static size_t LiveBytes();
    static size_t PeakBytes();
    // Starts a new peak from the bytes live now.
    static void ResetPeak();
};

}  // namespace tommerly::bench
